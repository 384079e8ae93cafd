#include "FenroxRun.h"

#include "FileDescriptor.h"
#include "FileNames.h"
#include "FirstField.h"
#include "LineReader.h"
#include "TabExpandingWriter.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program's texts, in code page 437.
constexpr std::string_view bannerText = "Fenrox 1.0  (c) Tessavorlin";
constexpr std::string_view titleText = "Entfernen von Tabulatoren aus Text-Dateien";
constexpr std::string_view cancelHint = "nur <ENTER> = Abbrechen";
constexpr std::string_view namePrompt = "--> Welche Datei lesen? ";
constexpr std::string_view cancelled = "Abgebrochen!";
constexpr std::string_view working = "Bearbeite: ";
constexpr std::string_view renameNote = " (Quelldatei umbenennen in: ";
constexpr std::string_view notFound = " nicht gefunden!";
constexpr std::string_view overwriteQuestion = "Datei mit Endung *.QUL schon vorhanden. \x9a"
                                               "berschreiben (J/N)? ";
constexpr std::string_view ownBackupRefused =
    "Die Datei hat schon die Endung .QUL und kann nicht ihre eigene Sicherung sein.";
constexpr std::string_view backupIsSourceRefused =
    "Die Datei mit Endung *.QUL ist dieselbe Datei wie die Quelldatei.";
constexpr std::string_view processing = "Bearbeitung...";
constexpr std::string_view done = "Fertig!";

constexpr int16_t maxLineCount = 32767;

// Tells whether the current directory has been removed, so that a missing
// file is reported as a missing path.
bool currentDirectoryGone() {
    struct stat info;
    return stat(".", &info) != 0 || info.st_nlink == 0;
}

// Tells whether two names lead to the same file.
bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Renames without ever replacing an existing target; returns 0 or the errno.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without RENAME_NOREPLACE: a hard link fails on an
    // existing target just the same.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    if (unlink(from.c_str()) != 0) {
        int err = errno;
        unlink(to.c_str());
        return err;
    }
    return 0;
}

} // namespace

FenroxRun::FenroxRun(Console& console) : console_(console) {}

std::string FenroxRun::text(std::string_view cp437) const {
    return fromCp437(cp437, console_.charset());
}

void FenroxRun::fail(int errorNumber, ProgramPoint point) {
    console_.resetColours();
    console_.newline();
    console_.print("Error " + std::to_string(errorNumber) +
                   " at pgm-ctr: " + std::to_string(static_cast<unsigned>(point)));
}

void FenroxRun::failFileCall(int errnoValue, FileCall call, ProgramPoint point) {
    fail(runtimeErrorNumber(errnoValue, call, currentDirectoryGone()), point);
}

void FenroxRun::refuse(std::string_view reason) {
    console_.newline();
    if (console_.print(text(reason))) console_.print(text(cancelled));
}

void FenroxRun::cancel() {
    console_.newline();
    console_.print(text(cancelled));
}

void FenroxRun::run(std::string_view commandTail) {
    Console& con = console_;
    const Charset charset = con.charset();

    con.clearScreen();
    if (!con.print(text(bannerText)) || !con.print(std::string(titleText.size(), '-'))) return;
    con.newline();
    con.newline();
    con.newline();
    if (!con.print(text(titleText))) return;
    con.newline();
    con.newline();

    size_t nameStart = commandTail.find_first_not_of(' ');
    std::string name(nameStart == std::string_view::npos ? "" : commandTail.substr(nameStart));
    if (name.empty()) {
        if (!con.print(text(cancelHint))) return;
        con.newline();
        std::string line;
        if (!con.write(text(namePrompt)) || !con.readLine(line)) return;
        name = firstField(line);
    }
    if (name.empty()) {
        cancel();
        return;
    }

    const std::string givenName = usableName(name, charset);
    const std::string sourceName = upperCase(givenName, charset);
    backupName_ = backupNameFor(sourceName, charset);

    con.newline();
    con.newline();
    if (!con.print(text(working) + sourceName + text(renameNote) + backupName_ + ")")) return;

    std::optional<std::string> sourceEntry = findRegularFile(givenName, sourceName, charset);
    if (!sourceEntry) {
        con.newline();
        con.print(sourceName + text(notFound));
        return;
    }
    // A backup that is the source itself would be deleted as the old backup
    // and take the only copy of the text with it: by name for a source that
    // already ends in .QUL, by a link for one whose old backup is the same
    // file.
    if (backupName_ == sourceName) {
        refuse(ownBackupRefused);
        return;
    }
    if (std::optional<std::string> backupEntry =
            findRegularFile(backupName_, backupName_, charset)) {
        if (isSameFile(*sourceEntry, *backupEntry)) {
            refuse(backupIsSourceRefused);
            return;
        }
        if (!clearOldBackup(*backupEntry)) return;
    }

    if (int err = renameNoReplace(*sourceEntry, backupName_)) {
        failFileCall(err, FileCall::Rename, ProgramPoint::renameSource);
        return;
    }
    processRenamedSource(*sourceEntry);
}

bool FenroxRun::clearOldBackup(const std::string& backupEntry) {
    console_.newline();
    std::string answer;
    if (!console_.write(text(overwriteQuestion)) || !console_.readLine(answer)) return false;
    if (upperCase(firstField(answer), console_.charset()) != "J") {
        cancel();
        return false;
    }
    // A backup without any write permission is read-only: like the PC's
    // read-only attribute, it protects the file from being deleted.
    struct stat info;
    if (stat(backupEntry.c_str(), &info) == 0 && (info.st_mode & 0222) == 0) {
        fail(errAccessDenied, ProgramPoint::deleteBackup);
        return false;
    }
    if (unlink(backupEntry.c_str()) != 0) {
        failFileCall(errno, FileCall::Delete, ProgramPoint::deleteBackup);
        return false;
    }
    return true;
}

void FenroxRun::processRenamedSource(const std::string& sourceEntry) {
    Console& con = console_;
    // The passes print nothing: a Ctrl-Break that arrives from here on
    // waits until the new file is complete.
    con.holdBreaks();

    int16_t lineCount = 0;
    uint64_t dataLength = 0; // where the first pass found the end of the data
    {
        FileDescriptor backup(open(backupName_.c_str(), O_RDONLY | O_CLOEXEC));
        if (!backup.isOpen()) {
            failFileCall(errno, FileCall::Open, ProgramPoint::countOpen);
            return;
        }
        LineReader reader(backup.get());
        if (!reader.isValid()) {
            fail(errNoMemory, ProgramPoint::countBuffer);
            return;
        }
        std::string_view line;
        for (;;) {
            LineReader::Result result = reader.next(line);
            if (result == LineReader::Result::End) {
                dataLength = reader.dataRead();
                break;
            }
            if (result == LineReader::Result::TooLong) {
                fail(errLineTooLong, ProgramPoint::countLineTooLong);
                return;
            }
            if (result == LineReader::Result::ReadError) {
                failFileCall(reader.error(), FileCall::Read, ProgramPoint::countRead);
                return;
            }
            if (lineCount == maxLineCount) {
                fail(errTooManyLines, ProgramPoint::countTooManyLines);
                return;
            }
            ++lineCount;
        }
    }

    FileDescriptor backup(open(backupName_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!backup.isOpen()) {
        failFileCall(errno, FileCall::Open, ProgramPoint::copyOpenBackup);
        return;
    }
    FileDescriptor target(
        open(sourceEntry.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!target.isOpen()) {
        failFileCall(errno, FileCall::Create, ProgramPoint::copyCreateSource);
        return;
    }
    LineReader reader(backup.get());
    reader.setDataLength(dataLength);
    TabExpandingWriter writer(target.get());
    if (!reader.isValid() || !writer.isValid()) {
        fail(errNoMemory, ProgramPoint::copyBuffers);
        return;
    }

    con.newline();
    if (!con.print(text(processing))) return;

    std::string_view line;
    for (int16_t copied = 0; copied < lineCount; ++copied) {
        LineReader::Result result = reader.next(line);
        if (result == LineReader::Result::End) break; // the backup shrank since it was counted
        if (result != LineReader::Result::Line) {
            // The lines before this one stay complete in the new file.
            writer.flush();
            if (result == LineReader::Result::TooLong)
                fail(errLineTooLong, ProgramPoint::copyLineTooLong);
            else
                failFileCall(reader.error(), FileCall::Read, ProgramPoint::copyRead);
            return;
        }
        TabExpandingWriter::Result written = writer.writeLine(line);
        if (written == TabExpandingWriter::Result::TooLong) {
            writer.flush();
            fail(errLineTooLong, ProgramPoint::copyLineTooLong);
            return;
        }
        if (written == TabExpandingWriter::Result::WriteError) {
            failFileCall(writer.error(), FileCall::Write, ProgramPoint::copyWrite);
            return;
        }
    }
    if (writer.flush() != TabExpandingWriter::Result::Ok) {
        failFileCall(writer.error(), FileCall::Write, ProgramPoint::copyWrite);
        return;
    }
    if (fsync(target.get()) != 0) {
        failFileCall(errno, FileCall::Sync, ProgramPoint::syncSource);
        return;
    }
    if (int err = target.close()) {
        failFileCall(err, FileCall::Close, ProgramPoint::closeSource);
        return;
    }
    backup.close();

    con.releaseBreaks();
    con.newline();
    con.print(text(done));
}
