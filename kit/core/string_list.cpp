// The string list and the kit's own texts.
#include "kit/core/string_list.h"

#include "kit/core/stream.h"

#include <array>

namespace kit {

// Maps 16-bit ids to texts, moves such a map to and from a stream, and chooses the list that texts
// are looked up in. Load and Store share one record layout and the same limits, so a list that
// Store writes in full passes the checks in Load. An installed list replaces the built-in one
// entirely: an id it lacks gives an empty text, not the built-in text.
std::string_view StringList::Get(std::uint16_t id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string_view() : std::string_view(it->second);
}

void StringList::Put(std::uint16_t id, std::string text) {
    texts_[id] = std::move(text);
}

void StringList::Load(Stream& stream) {
    texts_.clear();
    std::size_t count = stream.ReadU16();
    if (!stream.Ok()) return;
    if (count > MaxStringListEntries) {
        stream.Error(StreamDataError, static_cast<int>(count));
        return;
    }
    // Starts below the lowest id so that id 0 passes the first check. After id 5, a second 5 or a
    // 3 is refused.
    int previous = -1;
    for (std::size_t i = 0; i < count && stream.Ok(); ++i) {
        std::uint16_t id = stream.ReadU16();
        std::size_t length = stream.ReadU16();
        if (!stream.Ok()) break;
        if (static_cast<int>(id) <= previous || length > MaxStringListText) {
            stream.Error(StreamDataError, id);
            break;
        }
        std::string text(length, '\0');
        if (length > 0) stream.Read(text.data(), length);
        if (!stream.Ok()) break;
        texts_.emplace(id, std::move(text));
        previous = id;
    }
    // An error in one entry also drops the entries read before it, so the caller gets a whole list
    // or an empty one.
    if (!stream.Ok()) texts_.clear();
}

void StringList::Store(Stream& stream) const {
    // The limits are checked before the first byte is written, so a refused list leaves no partial
    // record in the stream.
    for (const auto& [id, text] : texts_) {
        if (text.size() > MaxStringListText) {
            stream.Error(StreamDataError, id);
            return;
        }
    }
    if (texts_.size() > MaxStringListEntries) {
        stream.Error(StreamDataError, static_cast<int>(texts_.size()));
        return;
    }
    stream.WriteU16(static_cast<std::uint16_t>(texts_.size()));
    // The map iterates in ascending id order, which is the order Load insists on.
    for (const auto& [id, text] : texts_) {
        stream.WriteU16(id);
        stream.WriteU16(static_cast<std::uint16_t>(text.size()));
        stream.Write(text.data(), text.size());
    }
}

namespace {

constexpr std::array<KitText, 41> BuiltInTexts = {{
    {TextId::Ok, "O~K~"},
    {TextId::Cancel, "Cancel"},
    {TextId::Help, "~H~elp"},
    {TextId::No, "No"},
    {TextId::Yes, "Yes"},
    {TextId::All, "~A~ll"},
    {TextId::Retry, "~R~etry"},
    {TextId::Warning, "Warning"},
    {TextId::ErrorTitle, "Error"},
    {TextId::Information, "Information"},
    {TextId::Confirm, "Confirm"},
    // The kit's dialogs (their ids are in kit/dialogs/dialog_texts.h).
    {71, "~F~iles"},
    {72, "~D~irectories"},
    {73, "Dri~v~e"},
    {74, "~O~pen"},
    {75, "~R~eplace"},
    {76, "\x03Invalid drive or directory."},
    {77, "\x03The file %s does not exist."},
    {78, "\x03Drive %s is not ready."},
    {79, "Window List"},
    {80, "~W~indows"},
    {81, "~D~elete"},
    {82, "Mouse Options"},
    {83, "H~o~rizontal speed"},
    {84, "~V~ertical speed"},
    {85, "Double-speed ~t~hreshold"},
    {86, "Acceleration ~p~rofile"},
    {87, "~1~ Slow"},
    {88, "~2~ Normal"},
    {89, "~3~ Fast"},
    {90, "~4~ Fastest"},
    {91, "Video Mode"},
    {92, "Video ~m~odes"},
    {93, "%d x %d, %d colours"},
    {94, "\x03The video mode %xh could not be set."},
    {95, "(untitled)"},
    {96, "Open a File"},
    {97, "~N~ame"},
    {TextId::PictureNoMemory, "\x03Not enough memory to show this picture."},
    {TextId::PictureInvalid, "\x03This is not a picture file that can be shown."},
    {TextId::AltXExit, "~Alt+X~ Exit"},
}};

struct StringLists {
    StringList builtIn;
    std::unique_ptr<StringList> installed;
    StringLists() {
        for (const KitText& t : BuiltInTexts)
            builtIn.Put(t.Id, std::string(t.Text));
    }
};

StringLists& Lists() {
    // Built on the first call, so static objects in other source files can look up texts without
    // depending on initialisation order.
    static StringLists lists;
    return lists;
}

} // namespace

std::span<const KitText> KitTexts() {
    return BuiltInTexts;
}

const StringList& TheStringList() {
    StringLists& lists = Lists();
    return lists.installed ? *lists.installed : lists.builtIn;
}

void InstallStringList(std::unique_ptr<StringList> list) {
    // Destroys the list installed before, so references from TheStringList and views from its Get
    // must not be kept across this call.
    Lists().installed = std::move(list);
}

} // namespace kit
