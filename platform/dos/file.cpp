// File forwarding to its backend handle, the installed services and name checks.
#include "platform/dos/file_services.h"

namespace platform::dos {

// The handle held so far is closed before the new one is taken over, and its error is dropped. The
// self check keeps an assignment to itself from closing its own handle.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_->Close();
        handle_ = std::move(other.handle_);
    }
    return *this;
}

File::~File() {
    if (handle_)
        handle_->Close();
}

Err File::Read(void* buffer, std::size_t count, std::size_t& done) {
    // Zeroed before the handle check, so a closed File also reports 0 bytes.
    done = 0;
    return handle_ ? handle_->Read(buffer, count, done) : ErrCode::InvalidHandle;
}

Err File::Write(const void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    return handle_ ? handle_->Write(buffer, count, done) : ErrCode::InvalidHandle;
}

Err File::Seek(std::int64_t offset, Whence from, std::uint64_t& position) {
    return handle_ ? handle_->Seek(offset, from, position) : ErrCode::InvalidHandle;
}

Err File::Seek(std::uint64_t position) {
    // A larger position would turn negative in the cast below: 2^63 would become INT64_MIN.
    if (position > std::uint64_t(INT64_MAX))
        return ErrCode::InvalidParameter;
    std::uint64_t pos = 0;
    return Seek(std::int64_t(position), Whence::Begin, pos);
}

Err File::Size(std::uint64_t& size) {
    return handle_ ? handle_->Size(size) : ErrCode::InvalidHandle;
}
Err File::SetSize(std::uint64_t size) {
    return handle_ ? handle_->SetSize(size) : ErrCode::InvalidHandle;
}
Err File::GetTime(std::uint32_t& packed) {
    return handle_ ? handle_->GetTime(packed) : ErrCode::InvalidHandle;
}
Err File::SetTime(std::uint32_t packed) {
    return handle_ ? handle_->SetTime(packed) : ErrCode::InvalidHandle;
}
Err File::Commit() { return handle_ ? handle_->Commit() : ErrCode::InvalidHandle; }

Err File::LinkAs(std::string_view name, std::uint8_t attr) {
    return handle_ ? handle_->LinkAs(name, attr) : ErrCode::InvalidHandle;
}

Err File::CopyFrom(File& source, std::uint64_t count, std::uint64_t dataLimit, std::uint64_t& done,
                   bool& sourceFailed) {
    done = 0;
    sourceFailed = false;
    // Both files must be open; the outputs are already set, so this failure is not blamed on the
    // source.
    if (!handle_ || !source.handle_) return ErrCode::InvalidHandle;
    return handle_->CopyFrom(*source.handle_, count, dataLimit, done, sourceFailed);
}

Err File::Close() {
    if (!handle_)
        return ErrCode::InvalidHandle;
    // Moving the handle out first leaves this File closed even when the backend's Close fails, so
    // the destructor does not close it again.
    auto h = std::move(handle_);
    return h->Close();
}

std::string File::Path() const { return handle_ ? handle_->Path() : std::string(); }

namespace {
// Not owned: replacing it destroys nothing, so the installer keeps the services alive while they
// are in use.
FileServices* installed = nullptr;
}

// Null uninstalls; passing the returned pointer back later restores the earlier services.
FileServices* InstallServices(FileServices* services) {
    FileServices* old = installed;
    installed = services;
    return old;
}

FileServices& Services() { return *installed; }
bool HaveServices() { return installed != nullptr; }

bool HasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

Err CheckNewName(std::string_view name) {
    // Tested first, so a name of 300 bytes holding '*' gives the wildcard error, not the length
    // error.
    if (HasWildcards(name))
        return ErrCode::WildcardsNotAllowed;
    if (name.size() > 255)
        return ErrCode::NameTooLong;
    if (name.empty() || name == "." || name == "..")
        return ErrCode::InvalidCharacters;
    if (name.find_first_not_of(' ') == std::string_view::npos)
        return ErrCode::InvalidCharacters;
    // Unsigned, because bytes from 0x80 up would be negative in a signed char and be refused as
    // below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            return ErrCode::InvalidCharacters;
    return ErrCode::Ok;
}

} // namespace platform::dos
