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

std::string FenroxRun::shown(std::string_view name) const {
    // On a terminal no name may drive it; elsewhere names are the host's bytes.
    if (!console_.outputIsTerminal()) return std::string(name);
    return escapedName(name, console_.charset());
}

int FenroxRun::fail(int errorNumber, ProgramPoint point) {
    console_.resetColours();
    console_.newline();
    console_.print("Error " + std::to_string(errorNumber) +
                   " at pgm-ctr: " + std::to_string(static_cast<unsigned>(point)));
    return errorNumber;
}

int FenroxRun::failFileCall(int errnoValue, FileCall call, ProgramPoint point) {
    return fail(runtimeErrorNumber(errnoValue, call, currentDirectoryGone()), point);
}

int FenroxRun::refuse(std::string_view reason) {
    console_.newline();
    if (console_.print(text(reason))) console_.print(text(cancelled));
    return exitUnchanged;
}

int FenroxRun::cancel() {
    console_.newline();
    console_.print(text(cancelled));
    return exitUnchanged;
}

int FenroxRun::run(std::string_view commandTail) {
    Console& con = console_;
    const Charset charset = con.charset();

    // A Ctrl-Break that ends the run before the rename leaves the disk as it
    // was, whichever text or key it stops at.
    con.clearScreen();
    if (!con.print(text(bannerText)) || !con.print(std::string(titleText.size(), '-')))
        return exitUnchanged;
    con.newline();
    con.newline();
    con.newline();
    if (!con.print(text(titleText))) return exitUnchanged;
    con.newline();
    con.newline();

    size_t nameStart = commandTail.find_first_not_of(' ');
    std::string name(nameStart == std::string_view::npos ? "" : commandTail.substr(nameStart));
    if (name.empty()) {
        if (!con.print(text(cancelHint))) return exitUnchanged;
        con.newline();
        std::string line;
        if (!con.write(text(namePrompt)) || !con.readLine(line)) return exitUnchanged;
        name = firstField(line);
    }
    if (name.empty()) return cancel();

    const std::string givenName = usableName(name, charset);
    const std::string sourceName = upperCase(givenName, charset);
    backupName_ = backupNameFor(sourceName, charset);

    con.newline();
    con.newline();
    if (!con.print(text(working) + shown(sourceName) + text(renameNote) + shown(backupName_) + ")"))
        return exitUnchanged;

    std::optional<std::string> sourceEntry = findRegularFile(givenName, sourceName, charset);
    if (!sourceEntry) {
        con.newline();
        con.print(shown(sourceName) + text(notFound));
        return exitUnchanged;
    }
    // A backup that is the source itself would be deleted as the old backup
    // and take the only copy of the text with it: by name for a source that
    // already ends in .QUL, by a link for one whose old backup is the same
    // file.
    if (backupName_ == sourceName) return refuse(ownBackupRefused);
    if (std::optional<std::string> backupEntry = findEntry(backupName_, backupName_, charset)) {
        if (isSameFile(*sourceEntry, *backupEntry)) return refuse(backupIsSourceRefused);
        if (std::optional<int> ended = clearOldBackup(*backupEntry)) return *ended;
    }

    // A Ctrl-Break that comes while the rename is under way is told by
    // whether it came before the breaks are held, not by where the rename
    // got to: one that came before acts at the next text, after the rename;
    // one that comes later waits until the copy is complete.
    con.deferBreaks();
    if (int err = renameNoReplace(*sourceEntry, backupName_)) {
        con.releaseBreaks();
        return failFileCall(err, FileCall::Rename, ProgramPoint::renameSource);
    }
    con.holdBreaks();
    return processRenamedSource(*sourceEntry);
}

std::optional<int> FenroxRun::clearOldBackup(const std::string& backupEntry) {
    console_.newline();
    std::string answer;
    if (!console_.write(text(overwriteQuestion)) || !console_.readLine(answer))
        return exitUnchanged;
    if (upperCase(firstField(answer), console_.charset()) != "J") return cancel();
    // A backup without any write permission is read-only: like the PC's
    // read-only attribute, it protects the file from being deleted. A
    // symbolic link is deleted itself, never what it points to.
    struct stat info;
    if (lstat(backupEntry.c_str(), &info) == 0 && (info.st_mode & 0222) == 0)
        return fail(errAccessDenied, ProgramPoint::deleteBackup);
    if (unlink(backupEntry.c_str()) != 0)
        return failFileCall(errno, FileCall::Delete, ProgramPoint::deleteBackup);
    return std::nullopt;
}

std::optional<int> FenroxRun::countLines(Count& count) {
    FileDescriptor backup(open(backupName_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!backup.isOpen()) return failFileCall(errno, FileCall::Open, ProgramPoint::countOpen);

    // The pass reads the text as an LF text until it meets a CR anywhere in
    // the file, and then reads it again from the start as a CR text. A CR
    // text usually shows its first CR within the first block read, so the
    // false start costs next to nothing, and an LF text is read only once.
    LineEnd lineEnd = LineEnd::Lf;
    for (;;) {
        LineReader reader(backup.get(), lineEnd);
        if (!reader.isValid()) return fail(errNoMemory, ProgramPoint::countBuffer);
        if (lineEnd == LineEnd::Lf) reader.stopAtCr();

        int16_t lines = 0;
        bool tooManyLines = false;
        std::string_view line;
        LineReader::Result result;
        while ((result = reader.next(line)) == LineReader::Result::Line) {
            if (lines == maxLineCount) {
                tooManyLines = true;
                break;
            }
            ++lines;
        }
        if (result == LineReader::Result::ReadError)
            return failFileCall(reader.error(), FileCall::Read, ProgramPoint::countRead);
        const uint64_t dataLength = reader.dataRead();
        // Whether an LF text holds a CR after all, behind a Ctrl-Z or beyond
        // the line that stops the pass, only the rest of the file can tell;
        // such a text is a CR text, and the stop may not stand for it.
        if (lineEnd == LineEnd::Lf && result != LineReader::Result::CrFound) {
            LineReader::Result rest = reader.scanRestForCr();
            if (rest == LineReader::Result::ReadError)
                return failFileCall(reader.error(), FileCall::Read, ProgramPoint::countRead);
            result = rest == LineReader::Result::CrFound ? rest : result;
        }
        if (result == LineReader::Result::CrFound) {
            lineEnd = LineEnd::Cr;
            if (lseek(backup.get(), 0, SEEK_SET) != 0)
                return failFileCall(errno, FileCall::Read, ProgramPoint::countRewind);
            continue;
        }
        if (tooManyLines) return fail(errTooManyLines, ProgramPoint::countTooManyLines);
        if (result == LineReader::Result::TooLong)
            return fail(errLineTooLong, ProgramPoint::countLineTooLong);
        count = Count{lineEnd, lines, dataLength};
        return std::nullopt;
    }
}

int FenroxRun::processRenamedSource(const std::string& sourceEntry) {
    Console& con = console_;
    // The passes print nothing, and Ctrl-Break is held since the rename: one
    // that arrives from here on waits until the new file is complete.
    Count count{};
    if (std::optional<int> failed = countLines(count)) return *failed;

    FileDescriptor backup(open(backupName_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!backup.isOpen()) return failFileCall(errno, FileCall::Open, ProgramPoint::copyOpenBackup);
    FileDescriptor target(
        open(sourceEntry.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!target.isOpen())
        return failFileCall(errno, FileCall::Create, ProgramPoint::copyCreateSource);
    LineReader reader(backup.get(), count.lineEnd);
    reader.setDataLength(count.dataLength);
    TabExpandingWriter writer(target.get(), count.lineEnd);
    if (!reader.isValid() || !writer.isValid()) return fail(errNoMemory, ProgramPoint::copyBuffers);

    con.newline();
    // Only a Ctrl-Break that came before the breaks were held stops here.
    // The source has been renamed and the copy is not made then, so the run
    // is neither unchanged nor complete.
    if (!con.print(text(processing))) return exitInterrupted;

    std::string_view line;
    for (int16_t copied = 0; copied < count.lines; ++copied) {
        LineReader::Result result = reader.next(line);
        if (result == LineReader::Result::End) break; // the backup shrank since it was counted
        if (result != LineReader::Result::Line) {
            // The lines before this one stay complete in the new file.
            writer.flush();
            if (result == LineReader::Result::TooLong)
                return fail(errLineTooLong, ProgramPoint::copyLineTooLong);
            return failFileCall(reader.error(), FileCall::Read, ProgramPoint::copyRead);
        }
        TabExpandingWriter::Result written = writer.writeLine(line);
        if (written == TabExpandingWriter::Result::TooLong) {
            writer.flush();
            return fail(errLineTooLong, ProgramPoint::copyLineTooLong);
        }
        if (written == TabExpandingWriter::Result::WriteError)
            return failFileCall(writer.error(), FileCall::Write, ProgramPoint::copyWrite);
    }
    if (writer.flush() != TabExpandingWriter::Result::Ok)
        return failFileCall(writer.error(), FileCall::Write, ProgramPoint::copyWrite);
    if (fsync(target.get()) != 0)
        return failFileCall(errno, FileCall::Sync, ProgramPoint::syncSource);
    if (int err = target.close())
        return failFileCall(err, FileCall::Close, ProgramPoint::closeSource);
    backup.close();

    // The copy is complete: a Ctrl-Break now only keeps "Fertig!" off the
    // screen.
    con.releaseBreaks();
    con.newline();
    con.print(text(done));
    return exitComplete;
}
