// DirectoryNode: the entries' files opened as kit streams.
#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/directory_node.h"

namespace norp {

namespace {
// Mode words: create or open, with the access and sharing codes.
constexpr std::uint16_t CreateDenyAll = 0x3C10;
// The high byte tells create (3C) from open (3D). In the low byte the last digit is the access, 0
// for read and 1 for write, and the digit before it the sharing: 1 denies all, 2 denies write, 3
// denies read.
constexpr std::uint16_t ReadDenyWrite = 0x3D20;
constexpr std::uint16_t WriteDenyWrite = 0x3D21;
constexpr std::uint16_t CreateDenyWrite = 0x3C20;
constexpr std::uint16_t ReadDenyRead = 0x3D30;
constexpr int NoFile = 2; // the result of a failed open that gives no code of its own
} // namespace

// The shared path of the six openers below. It returns 0 with stream set, or reports the error and
// returns a nonzero result with stream empty.
int DirectoryNode::OpenStream(const FileItem& item, std::uint16_t mode, int openFailedResult,
                              bool useStreamError, std::uint16_t op,
                              std::unique_ptr<kit::DosFileStream>& stream) {
    const std::string path = item.GetPath();
    stream = std::make_unique<kit::DosFileStream>(path, mode);
    if (stream->Ok()) return 0;
    // Copied out first because the reset destroys the object that holds the code.
    const int info = stream->ErrorInfo;
    stream.reset();
    ReportFileError(static_cast<std::int16_t>(info), op, path, FileButtons::Ok);
    // The user sees the real code either way; only the return value differs. With error 5, a
    // caller passing true gets 5 and one passing false gets its fixed result. A code of 0 also
    // falls back to that result, so a failure cannot look like success.
    if (!useStreamError) return openFailedResult;
    return info != 0 ? info : openFailedResult;
}

int DirectoryNode::CreateStream(const FileItem& item, std::unique_ptr<kit::DosFileStream>& stream) {
    return OpenStream(item, CreateDenyAll, -1, true, FileOp::Create, stream);
}

int DirectoryNode::OpenReadStream(const FileItem& item,
                                  std::unique_ptr<kit::DosFileStream>& stream) {
    return OpenStream(item, ReadDenyWrite, -1, true, FileOp::Open, stream);
}

int DirectoryNode::OpenWriteStream(const FileItem& item,
                                   std::unique_ptr<kit::DosFileStream>& stream) {
    return OpenStream(item, WriteDenyWrite, NoFile, false, FileOp::Open, stream);
}

int DirectoryNode::CreateBufferedStream(const FileItem& item,
                                        std::unique_ptr<kit::DosFileStream>& stream) {
    return OpenStream(item, CreateDenyWrite, NoFile, false, FileOp::Create, stream);
}

int DirectoryNode::OpenReadBufferedStream(const FileItem& item,
                                          std::unique_ptr<kit::DosFileStream>& stream) {
    return OpenStream(item, ReadDenyRead, NoFile, false, FileOp::Open, stream);
}

int DirectoryNode::OpenWriteBufferedStream(const FileItem& item,
                                           std::unique_ptr<kit::DosFileStream>& stream) {
    return OpenStream(item, WriteDenyWrite, NoFile, false, FileOp::Open, stream);
}

} // namespace norp
