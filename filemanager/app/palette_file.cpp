// Reading and applying palette files.
#include "filemanager/app/palette_file.h"

#include "filemanager/app/message_box.h"
#include "kit/core/dos_file_stream.h"
#include "kit/gfx/graphics.h"
#include "kit/views/application.h"

#include <algorithm>
#include <cstring>

namespace norp {

namespace {

// Open for reading, others may read but not write (3D20h).
constexpr std::uint16_t PaletteOpenMode = kit::StreamOpenRead | 0x20;

// A failing stream's own status wins; the fallback is returned only when the stream reports no
// error. A signature that was read in full but differs therefore gives PaletteNotValid.
int ErrorStatus(const kit::Stream& stream, int otherwise) {
    return stream.Status != kit::StreamOk ? stream.Status : otherwise;
}

} // namespace

int ParsePaletteFile(kit::Stream& stream, const kit::SystemColorSet& current,
                     kit::SystemColorSet& colors, std::string& scheme) {
    // Emptied first and filled only by the last step, so a failure leaves no stale scheme. colors
    // is already overwritten when the scheme read fails, so use it only after StreamOk.
    scheme.clear();
    std::uint8_t signature[16] = {};
    if (!stream.Read(signature, sizeof signature) || signature[0] != PaletteSignature[0] ||
        std::memcmp(signature, PaletteSignature.data(), sizeof signature) != 0)
        return ErrorStatus(stream, PaletteNotValid);

    std::uint8_t entries[64] = {};
    if (!stream.Read(entries, sizeof entries)) return ErrorStatus(stream, kit::StreamReadError);
    colors = kit::UnpackSystemColors(std::span<const std::uint8_t, 64>(entries));
    for (int i = 0; i < kit::SystemColorCount; ++i)
        colors[i].Flags = current[i].Flags;

    // A file that ends right after the colours has an empty scheme.
    const std::int64_t size = stream.GetSize();
    // A file of exactly 80 bytes (16 + 64) ends here. If GetSize fails or gives a negative size,
    // the length byte is read instead and the status check below decides.
    if (stream.Ok() && size >= 0 && stream.GetPos() >= size) return kit::StreamOk;
    const std::uint8_t length = stream.ReadU8();
    std::string text(length, '\0');
    if (length > 0) stream.Read(text.data(), length);
    if (!stream.Ok()) return stream.Status;
    scheme = std::move(text);
    return kit::StreamOk;
}

int ReadPaletteFile(kit::Stream& stream, kit::Graphics& gfx, std::string& scheme) {
    kit::SystemColorSet colors{};
    // The colours go into a local set, so a file that breaks off inside its scheme leaves those in
    // force untouched.
    const int status = ParsePaletteFile(stream, gfx.SystemColors(), colors, scheme);
    if (status == kit::StreamOk) gfx.SetSystemColors(colors);
    return status;
}

std::string MakePaletteFile(const kit::SystemColorSet& colors, std::string_view scheme) {
    std::string bytes(PaletteSignature);
    const std::array<std::uint8_t, 64> packed = kit::PackSystemColors(colors);
    bytes.append(packed.begin(), packed.end());
    // An overlong scheme is cut, and the length byte holds the cut length. A 10-byte scheme gives
    // 16 + 64 + 1 + 10 = 91 bytes, an empty one 81.
    const std::size_t length = std::min<std::size_t>(scheme.size(), kit::ColorScheme::MaxLength);
    bytes.push_back(static_cast<char>(length));
    bytes.append(scheme.substr(0, length));
    return bytes;
}

bool LoadPaletteFile(kit::Application& app, std::string_view path) {
    const std::uint16_t message = MessageOption::Error | MessageOption::Ok;
    kit::DosFileStream stream(path, PaletteOpenMode);
    if (!stream.IsOpen()) {
        ShowMessage(MessageText::Of("\x03Unable to open palette file"), {}, message);
        return false;
    }
    std::string scheme;
    const int status = ReadPaletteFile(stream, app.Gfx, scheme);
    // Closed before any message, so the file is not held open while a box waits for the user.
    stream.Close();
    if (status == PaletteNotValid) {
        ShowMessage(MessageText::Of("\x03This is not a valid palette file"), {}, message);
        return false;
    }
    if (status != kit::StreamOk) {
        // The literal is split because E is a hexadecimal digit: joined, \x03E would be one
        // escape.
        ShowMessage(MessageText::Of("\x03"
                                    "Error Reading palette file"),
                    {}, message);
        return false;
    }
    // An empty scheme keeps the colour table in force: the file changes only the colours.
    if (!scheme.empty()) app.Gfx.AppColors.Set(scheme);
    app.Invalidate(app.Gfx.ScreenClip());
    return true;
}

} // namespace norp
