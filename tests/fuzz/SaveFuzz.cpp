// Saving a file against the fault-injecting file layer, with an oracle for
// what is on disk afterwards. The input sets up a directory (the file or
// none, an old backup or none, a second hard link, which makes the save
// rewrite in place), an edit, whether backups are kept, and one fault: a
// crash after the kth step, or a call of one kind that fails once or from
// its nth time on, with an error that may send the save another way (a
// refused new file or link, attributes that cannot be set).
//
// What must hold:
// - A save that says it succeeded leaves the new text under the name.
// - One that failed leaves the text modified.
// - Saved or not, the name holds the old or the new text complete, except
//   for a rewrite in place cut short (the one state no save can avoid,
//   as there may be no room for a copy). The backup is the old backup or
//   the old file, complete. Every other name in the directory is a
//   temporary of the file, and there is one only where a call that cleans
//   up failed or the layer crashed.
// - A second hard link still names the file.
// - The next save, without faults, succeeds, writes what the name holds
//   with one more byte, and leaves the directory clean.
//
// Input: byte 0 the set-up (bit 0 the file exists, bit 1 an old backup,
// bit 2 backups on, bit 3 a second link, bits 4-5 the kind of fault: none,
// crash, fail from the nth call, fail the nth call only), byte 1 k or n,
// byte 2 the failing call, byte 3 the error, byte 4 the bytes the first
// failing write moves; then the old file (two bytes of length, the bytes),
// where the edit goes (two bytes) and the inserted bytes (the rest).

#include "FuzzCheck.h"

#include "engine/EditorDialog.h"
#include "engine/TextEditor.h"
#include "filewin/FileEditor.h"
#include "platform/host/FileFaults.h"
#include "platform/host/HostFile.h"
#include "platform/ui/Commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string sandbox;

void removeSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
}

std::string pathOf(const std::string& name) {
    return sandbox + "/" + name;
}

std::optional<std::string> readFile(const std::string& name) {
    std::ifstream in(pathOf(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
    out << bytes;
    FUZZ_CHECK(out.good());
}

std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(sandbox))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string textOf(const engine::TextEditor& ed) {
    return ed.text();
}

// What a save writes for the text `text`: a CR text as it is; in an LF
// text each CR LF, and each lone CR, is one LF.
std::string diskForm(const std::string& text, filewin::LineEnds ends) {
    if (ends == filewin::LineEnds::Cr) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

std::unique_ptr<filewin::FileEditor> openEditor(bool exists) {
    return std::make_unique<filewin::FileEditor>(ui::Rect(0, 0, 40, 10), nullptr, nullptr, nullptr,
                                                 exists ? pathOf("doc.txt") : std::string());
}

// Answers every request with Cancel: no question is expected, as nothing
// else changes the file.
uint16_t refuseAll(uint16_t, void*) {
    return ui::cmdCancel;
}

const host::FileOp faultOps[] = {
    host::FileOp::create,   host::FileOp::write,      host::FileOp::flush, host::FileOp::close,
    host::FileOp::rename,   host::FileOp::remove,     host::FileOp::link,  host::FileOp::reserve,
    host::FileOp::truncate, host::FileOp::attributes, host::FileOp::read,  host::FileOp::open,
};
const int faultErrors[] = {ENOSPC, EIO, EACCES, EPERM, EMLINK, EDQUOT, EFBIG, EROFS};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolmek-fuzz-save-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("sandbox");
        std::exit(1);
    }
    sandbox = pattern;
    std::atexit(removeSandbox);
    engine::EditorDialogHook = refuseAll;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t setup = in.byte();
    const bool exists = setup & 1;
    const bool oldBackup = setup & 2;
    const bool keepBackup = setup & 4;
    const bool secondLink = exists && (setup & 8);
    const int faultKind = (setup >> 4) & 3; // 0 none, 1 crash, 2 fail from n, 3 fail n only
    const int count = in.byte() % 24;
    const host::FileOp op = faultOps[in.below(std::size(faultOps))];
    const int error = faultErrors[in.below(std::size(faultErrors))];
    const size_t bytesFirst = in.byte();
    // Small enough that an LF text (each LF doubled) fits the buffer.
    const std::string oldText(in.bytes(in.below(30000)));
    const size_t at = in.below(65536);
    const std::string inserted(in.rest().substr(0, 30000));

    host::FileFaults::reset();
    for (const std::string& e : entries())
        std::filesystem::remove(pathOf(e));
    const std::string olderText = "older backup\n";
    if (exists) writeFile("doc.txt", oldText);
    if (oldBackup) writeFile("doc.txt.BAK", olderText);
    if (secondLink) FUZZ_CHECK(::link(pathOf("doc.txt").c_str(), pathOf("other").c_str()) == 0);
    engine::editorOptions = engine::initialEditorOptions;
    if (!keepBackup) engine::editorOptions &= ~engine::optKeepBackup;

    auto ed = openEditor(exists);
    if (!exists) ed->fileName = pathOf("doc.txt");
    ed->selectSpan(std::min<uint16_t>(static_cast<uint16_t>(at % 65536), ed->length),
                   std::min<uint16_t>(static_cast<uint16_t>(at % 65536), ed->length), false);
    ed->insertBytes(reinterpret_cast<const uint8_t*>(inserted.data()),
                    static_cast<uint16_t>(inserted.size()), false);
    ed->modified = true;
    const std::string newText = diskForm(textOf(*ed), ed->lineEnds);

    switch (faultKind) {
    case 1:
        host::FileFaults::crashAfter(count);
        break;
    case 2:
        host::FileFaults::fail(op, error, count + 1, bytesFirst);
        break;
    case 3:
        host::FileFaults::failOnly(op, error, count + 1);
        break;
    default:
        break;
    }
    const bool saved = ed->save();
    host::FileFaults::reset();

    const std::optional<std::string> now = readFile("doc.txt");
    const std::optional<std::string> backup = readFile("doc.txt.BAK");
    if (faultKind == 0) FUZZ_CHECK(saved, "a save without faults failed");
    if (saved) {
        FUZZ_CHECK(now && *now == newText, "saved, but the name does not hold the new text");
    } else {
        FUZZ_CHECK(ed->modified, "a failed save left the text unmodified");
    }
    // Which way the save may have gone: in place where there is a second
    // link, or where a refused new file or attributes turned it there.
    const bool mayGoInPlace =
        secondLink ||
        (faultKind >= 2 && (op == host::FileOp::attributes ||
                            (op == host::FileOp::create && (error == EACCES || error == EPERM))));
    if (exists) {
        FUZZ_CHECK(now.has_value(), "the file's name holds nothing");
        const bool complete = *now == oldText || *now == newText;
        FUZZ_CHECK(complete || mayGoInPlace, "the name holds neither the old nor the new text");
    } else if (now) {
        FUZZ_CHECK(*now == newText, "a new file holds a text cut short");
    }
    if (backup) {
        FUZZ_CHECK((oldBackup && *backup == olderText) || (exists && *backup == oldText),
                   "the backup is no complete earlier version");
    } else {
        FUZZ_CHECK(!oldBackup, "the old backup is gone without a new one");
    }
    if (faultKind == 0 && exists && keepBackup)
        FUZZ_CHECK(backup && *backup == oldText, "no backup of the old file");
    if (secondLink) {
        struct stat a {
        }, b{};
        FUZZ_CHECK(::stat(pathOf("doc.txt").c_str(), &a) == 0 &&
                       ::stat(pathOf("other").c_str(), &b) == 0 && a.st_ino == b.st_ino,
                   "the hard link was split");
    }
    // Cleaning up may fail only where a deletion failed or the layer
    // crashed; what is left must be a temporary of the file.
    const bool mayLeaveTemporaries =
        faultKind == 1 || (faultKind >= 2 && op == host::FileOp::remove);
    for (const std::string& e : entries()) {
        if (e == "doc.txt" || e == "doc.txt.BAK" || e == "other") continue;
        FUZZ_CHECK(host::isTemporaryOf(e, "doc.txt"), "a stray file: " + e);
        FUZZ_CHECK(mayLeaveTemporaries, "a temporary left without a crash: " + e);
    }

    // The next save, of what the name holds, cleans up.
    ed.reset();
    auto next = openEditor(now.has_value());
    if (!now) next->fileName = pathOf("doc.txt");
    next->selectSpan(0, 0, false);
    next->insertBytes(reinterpret_cast<const uint8_t*>("z"), 1, false);
    FUZZ_CHECK(next->save(), "the save after a fault failed");
    const std::optional<std::string> after = readFile("doc.txt");
    FUZZ_CHECK(after && *after == diskForm(textOf(*next), next->lineEnds),
               "the next save did not write its text");
    std::vector<std::string> expected{"doc.txt"};
    if (readFile("doc.txt.BAK")) expected.push_back("doc.txt.BAK");
    if (secondLink) expected.push_back("other");
    FUZZ_CHECK(entries() == expected, "the next save left a stray file");
    if (keepBackup && now) {
        const std::optional<std::string> b = readFile("doc.txt.BAK");
        FUZZ_CHECK(b && *b == *now, "the next save's backup is not what the name held");
    }
    if (secondLink) FUZZ_CHECK(readFile("other") == after, "the link holds another text");
    return 0;
}
