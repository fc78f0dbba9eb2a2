// Data transfer of every control over a typed record, the controls' keys, and their stored
// forms through a type registry.
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/control_types.h"
#include "kit/controls/input_line.h"
#include "kit/controls/list_viewer.h"
#include "kit/controls/scroll_bar.h"
#include "kit/controls/static_text.h"
#include "kit/core/core_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/string_collection.h"
#include "kit/core/type_registry.h"
#include "kit/views/group.h"
#include "kit/views/view_types.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>

namespace kit {
namespace {

#pragma pack(push, 1)
// Controls exchange their values with a plain packed record, answer keys and survive being stored,
// and these tests check each of those paths. A group passes the record to its children in
// insertion order and each takes the bytes of its own field, so the members here must follow the
// order in which Controls inserts its children. The later tests drive single controls directly,
// and the last one sends a whole group through a stream and back, using a registry built for that
// purpose.
struct Record {
    std::uint8_t Name[21]; // string[20]
    std::uint32_t Checks;
    std::uint16_t Radio;
    const char* Directory; // the formatted text's %s
    std::uint32_t Count;   // and its %d
    std::uint16_t Date;    // a date line: the packed value
    Collection* List;
    std::uint16_t Focus;
};
#pragma pack(pop)
// With 8-byte pointers this comes to 51 bytes. Padding between the fields would shift every
// control behind it to the wrong bytes.
static_assert(sizeof(Record) == 21 + 4 + 2 + sizeof(void*) + 4 + 2 + sizeof(void*) + 2);

// Takes at most 20 characters, since the first of the 21 bytes holds the length. Bytes behind the
// text keep their old values.
void SetName(Record& r, std::string_view s) {
    r.Name[0] = static_cast<std::uint8_t>(s.size());
    std::memcpy(r.Name + 1, s.data(), s.size());
}

struct Controls {
    // The group owns the controls; the pointers below only borrow them and are valid as long as it
    // lives.
    Group group{Rect(0, 0, 400, 300)};
    InputLine* name;
    CheckBoxes* checks;
    RadioButtons* radio;
    FormattedText* text;
    InputLine* date;
    ListBox* list;
    Controls() {
        // Each goes in front, so data order is insertion order.
        name = group.Insert(std::make_unique<InputLine>(Rect(0, 0, 200, 20), 20));
        checks = group.Insert(std::make_unique<CheckBoxes>(
            Rect(0, 20, 200, 68),
            std::vector<std::string>{"~A~rchive", "~R~ead-Only", "~S~ystem"}));
        radio = group.Insert(std::make_unique<RadioButtons>(
            Rect(0, 70, 200, 102), std::vector<std::string>{"~6~40 KB", "~1~.2 MB", "~7~20 KB"}));
        group.Insert(std::make_unique<Label>(Rect(0, 104, 60, 120), "~L~abel", name)); // no data
        text = group.Insert(
            std::make_unique<FormattedText>(Rect(0, 120, 300, 140), "Current directory: %s (%d)"));
        date = group.Insert(std::make_unique<InputLine>(Rect(0, 140, 100, 160), 10,
                                                        std::make_unique<DateValidator>()));
        list = group.Insert(std::make_unique<ListBox>(Rect(0, 160, 200, 260), 1, nullptr));
    }
};

TEST(TransferTest, EveryControlTakesItsOwnFieldInOrder) {
    Controls c;
    // Mode 0 moves no data and only adds up the sizes, which is why a null record is allowed.
    EXPECT_EQ(c.group.TransferData(0, nullptr), sizeof(Record));

    StringCollection items(4, 4);
    items.InsertText("first");
    items.InsertText("second");
    items.InsertText("third");
    std::string dir = "C:\\WORK";
    Record in{};
    SetName(in, "readme.txt");
    // Binary 101 marks items 0 and 2 and leaves item 1 clear.
    in.Checks = 0x5;
    in.Radio = 2;
    in.Directory = dir.c_str();
    in.Count = 42;
    // The year since 1980 sits above bit 9, the month above bit 5 and the day below it: 23 * 512 +
    // 5 * 32 + 1 = 11937, shown as 05-01-2003.
    in.Date = static_cast<std::uint16_t>(((2003 - 1980) << 9) | (5 << 5) | 1);
    in.List = &items;
    in.Focus = 1;
    // Mode 1 copies from the record into the controls; mode 2, used further down, copies the other
    // way.
    EXPECT_EQ(c.group.TransferData(1, &in), sizeof(Record));

    EXPECT_EQ(c.name->Text(), "readme.txt");
    EXPECT_TRUE(c.checks->Marked(0));
    EXPECT_FALSE(c.checks->Marked(1));
    EXPECT_TRUE(c.checks->Marked(2));
    EXPECT_TRUE(c.radio->Marked(2));
    EXPECT_EQ(c.text->DisplayText(), "Current directory: C:\\WORK (42)");
    dir = "changed later"; // the shown text was copied
    EXPECT_EQ(c.text->DisplayText(), "Current directory: C:\\WORK (42)");
    EXPECT_EQ(c.date->Text(), "05-01-2003");
    EXPECT_EQ(c.list->List(), &items);
    EXPECT_EQ(c.list->FocusIndex, 1);
    EXPECT_EQ(c.list->ItemText(1), "second");
    // The list holds three texts, so index 3 is just past the end and gives an empty text instead
    // of failing.
    EXPECT_EQ(c.list->ItemText(3), "");

    // Edits, then the record back.
    c.name->SetText("new.txt");
    // Pressing item 1 adds bit 1 to the 5 already set, which gives the 7 expected below.
    c.checks->Press(1);
    c.radio->Press(0);
    // The date is typed with slashes although the control shows dashes, so both separators must be
    // understood. It packs to 19 * 512 + 12 * 32 + 24 = 10136.
    c.date->SetText("12/24/1999");
    c.list->MoveFocusTo(2);
    Record out{};
    EXPECT_EQ(c.group.TransferData(2, &out), sizeof(Record));
    EXPECT_EQ(out.Name[0], 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.Name + 1), 7), "new.txt");
    EXPECT_EQ(out.Name[8], 0); // the rest of the field is cleared
    // Packed fields are copied out before they are compared.
    const std::uint32_t checks = out.Checks;
    const std::uint16_t radio = out.Radio, date = out.Date, focus = out.Focus;
    const char* directory = out.Directory;
    Collection* list = out.List;
    EXPECT_EQ(checks, 0x7u);
    EXPECT_EQ(radio, 0);
    EXPECT_EQ(directory, nullptr); // a formatted text only reads its parameters
    EXPECT_EQ(date, static_cast<std::uint16_t>(((1999 - 1980) << 9) | (12 << 5) | 24));
    EXPECT_EQ(list, &items);
    EXPECT_EQ(focus, 2);
    // items was declared after the controls and is destroyed before them, so the box has to let go
    // of it first.
    c.list->SetBorrowedList(nullptr); // the box never frees a list it was given
}

TEST(TransferTest, OverlongStoredLengthIsCut) {
    InputLine line(Rect(0, 0, 100, 20), 4);
    std::uint8_t field[5] = {200, 'a', 'b', 'c', 'd'};
    // The length byte claims 200 characters but the field has room for 4. The line must limit the
    // length to its own maximum, or it would read past the array.
    line.TransferData(1, field);
    EXPECT_EQ(line.Text(), "abcd");
}

TEST(ClusterTest, EnableMaskAndKeys) {
    RadioButtons r(Rect(0, 0, 240, 32), {"a", "b", "c", "d"});
    // Bits 2 and 3 are set. Item 0 can no longer be the selected one, so the selection moves on to
    // item 2, the first enabled item.
    r.SetEnableMask(0xC); // items 2 and 3
    EXPECT_EQ(r.Sel, 2);
    EXPECT_FALSE(r.ItemEnabled(0));
    EXPECT_TRUE(r.ItemEnabled(3));
    CheckBoxes boxes(Rect(0, 0, 240, 48), {"~M~ake", "~Q~uick", "~V~erify"});
    boxes.SetEnableMask(0x4);
    Event alt = Event::Key(AltCodeOf('v'));
    boxes.HandleKey(alt); // the hot letter of an enabled item presses it
    EXPECT_EQ(boxes.Value, 0x4u);
    Event altM = Event::Key(AltCodeOf('m'));
    boxes.HandleKey(altM); // a disabled item does not change
    EXPECT_EQ(boxes.Value, 0x4u);
    // The key is left unhandled, so another view can still react to it.
    EXPECT_NE(altM.What, EvNothing);
}

TEST(ListViewerTest, FocusRangeAndPages) {
    struct Counting : ListViewer {
        using ListViewer::ListViewer;
        int Moves = 0;
        // Counts the calls of the hook that the viewer runs when its focus is set.
        void FocusItem(std::int32_t) override { ++Moves; }
    } v(Rect(0, 0, 100, 100), 1, nullptr, nullptr);
    // Items 10 high in a view 100 high make pages of 10 rows. Setting the range this way also
    // leaves no item focused, shown as -1.
    v.SetRangeAndItemSize(50, 0, 10, true);
    EXPECT_EQ(v.PageSize(), 10);
    EXPECT_EQ(v.FocusIndex, -1);
    // 99 is cut to the last index, 49. To show that item at the bottom of a page of 10, the top
    // becomes 49 - 9 = 40.
    v.MoveFocusTo(99);
    EXPECT_EQ(v.FocusIndex, 49);
    EXPECT_EQ(v.TopItem, 40);
    v.MoveFocusTo(49); // the hook runs even when nothing changed
    EXPECT_EQ(v.Moves, 2);
    v.MoveFocusTo(-5);
    EXPECT_EQ(v.FocusIndex, -1);
    v.MoveFocusTo(3);
    Event down = Event::Key(KeyCode::PgDn);
    v.HandleKey(down);
    EXPECT_EQ(down.What, EvNothing);
    // A page down adds one page to the focus: 3 + 10 = 13.
    EXPECT_EQ(v.FocusIndex, 13);
    Event tab = Event::Key(KeyCode::Tab);
    v.HandleKey(tab);
    EXPECT_NE(tab.What, EvNothing); // not a key of the list
    // A height of 25 falls into the third row, 25 / 10 = 2, counted from whatever item is at the
    // top.
    EXPECT_EQ(v.ItemAtPoint({5, 25}), v.TopItem + 2);
    // Changing only the count keeps the focus but pulls it back to the last item, from 13 to 4.
    // Setting the range and item size again drops the focus and scrolls to the top.
    v.SetItemCount(5);
    EXPECT_EQ(v.FocusIndex, 4);
    v.SetRangeAndItemSize(5, 0, 10, true);
    EXPECT_EQ(v.FocusIndex, -1);
    EXPECT_EQ(v.TopItem, 0);
}

TEST(ScrollBarTest, ValueStaysInRange) {
    ScrollBar bar(Rect(0, 0, 16, 200));
    // The arguments are value, minimum, maximum and the two steps. The maximum of 5 is below the
    // minimum of 10 and becomes 10, which leaves 10 as the only possible value.
    bar.SetParams(50, 10, 5, 0, 0); // max raised to min, steps at least 1
    EXPECT_EQ(bar.Max, 10);
    EXPECT_EQ(bar.Value, 10);
    EXPECT_EQ(bar.PageStep, 1);
    bar.SetRange(0, 100);
    bar.SetValue(-3);
    EXPECT_EQ(bar.Value, 0);
}

// The streams keep only a pointer to the registry, so the caller must hold the returned one for as
// long as it uses them.
TypeRegistry MakeRegistry() {
    TypeRegistry r;
    EXPECT_TRUE(RegisterCoreTypes(r));
    EXPECT_TRUE(RegisterViewTypes(r));
    EXPECT_TRUE(RegisterControlTypes(r));
    EXPECT_TRUE(RegisterDateTimeValidatorTypes(r));
    return r;
}

TEST(StoredFormTest, ControlsSurviveARoundTrip) {
    TypeRegistry registry = MakeRegistry();
    Group group(Rect(0, 0, 400, 300));
    auto* bar = group.Insert(std::make_unique<ScrollBar>(Rect(380, 0, 396, 200)));
    auto* list = group.Insert(std::make_unique<ListBox>(Rect(0, 0, 380, 200), 2, bar));
    // In 16 bits 70000 would come back as 4464, so this count shows that the full width is stored.
    list->SetRangeAndItemSize(70000, 0, 12, true); // 32-bit counts
    auto* line = group.Insert(std::make_unique<InputLine>(
        Rect(0, 200, 200, 220), 127, std::make_unique<PictureValidator>("@*[@]", false), 134));
    group.Insert(std::make_unique<Label>(Rect(0, 220, 80, 240), "\x04~E~ditor", line));
    group.Insert(std::make_unique<HistoryButton>(Rect(200, 200, 216, 220), line, 134));
    auto* boxes = group.Insert(std::make_unique<CheckBoxes>(
        Rect(0, 240, 200, 272), std::vector<std::string>{"~P~", "~W~"}));
    boxes->Value = 2;
    boxes->EnableMask = 1;
    group.Insert(
        std::make_unique<BitmapButton>(Rect(300, 240, 364, 280), 30, "O~K~", 10, ButtonDefault));
    group.Insert(std::make_unique<FormattedText>(Rect(0, 280, 300, 296), "%d.%d", 0x2040));
    group.Insert(
        std::make_unique<InputLine>(Rect(0, 296, 80, 312), 10, std::make_unique<DateValidator>()));

    MemoryStream s;
    s.SetTypeRegistry(&registry);
    s.WriteObject(&group);
    ASSERT_TRUE(s.Ok());
    const auto bytes = s.Bytes();
    // Writing left the position at the end, and reading has to start at the beginning.
    s.Seek(0);
    std::unique_ptr<Group> back = s.ReadObjectAs<Group>();
    ASSERT_TRUE(s.Ok());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), group.Count());

    // The counts are equal and the order is kept, so a control's index in the old group finds its
    // copy in the new one.
    auto* list2 = dynamic_cast<ListBox*>(back->At(group.IndexOf(list)));
    auto* bar2 = dynamic_cast<ScrollBar*>(back->At(group.IndexOf(bar)));
    ASSERT_TRUE(list2 && bar2);
    // The link must lead to the bar that was read with the list, not to the original one, which
    // still exists in the first group.
    EXPECT_EQ(list2->VScrollBar, bar2);
    EXPECT_EQ(list2->Range, 70000);
    EXPECT_EQ(list2->Columns, 2);
    auto* line2 = dynamic_cast<InputLine*>(back->At(group.IndexOf(line)));
    ASSERT_TRUE(line2);
    EXPECT_EQ(line2->MaxLength(), 127);
    EXPECT_EQ(line2->HistoryId, 134);
    auto* picture = dynamic_cast<PictureValidator*>(line2->GetValidator());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Picture(), "@*[@]");
    // The checks in the loop run only for controls that are found. These flags make the test fail
    // if the label or the history button is missing.
    bool sawLabel = false, sawHistory = false;
    for (View* v : back->Children()) {
        if (auto* l = dynamic_cast<Label*>(v)) {
            sawLabel = true;
            EXPECT_EQ(l->Link, line2);
            EXPECT_EQ(l->Text(), "\x04~E~ditor");
        }
        if (auto* h = dynamic_cast<HistoryButton*>(v)) {
            sawHistory = true;
            EXPECT_EQ(h->Link, line2);
        }
        if (auto* c = dynamic_cast<CheckBoxes*>(v)) {
            EXPECT_EQ(c->Value, 2u);
            EXPECT_EQ(c->EnableMask, 1u);
            EXPECT_EQ(c->Items.size(), 2u);
        }
        if (auto* b = dynamic_cast<BitmapButton*>(v)) {
            EXPECT_EQ(b->BitmapId, 30);
            EXPECT_EQ(b->Command, 10);
            EXPECT_EQ(b->Flags, ButtonDefault);
        }
        if (auto* f = dynamic_cast<FormattedText*>(v)) {
            EXPECT_EQ(f->Format(), "%d.%d");
            EXPECT_EQ(f->Flags, 0x2040);
        }
    }
    EXPECT_TRUE(sawLabel && sawHistory);

    // Stored again, the bytes are the same.
    MemoryStream again;
    again.SetTypeRegistry(&registry);
    again.WriteObject(back.get());
    EXPECT_EQ(again.Bytes(), bytes);

    // Every truncation of the form fails cleanly.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        // The cuts start with an empty stream and each is shorter than the full form. The reader
        // must return null for them, not a partly filled group.
        MemoryStream part(std::span<const std::uint8_t>(bytes.data(), cut));
        part.SetTypeRegistry(&registry);
        auto obj = part.ReadObject();
        EXPECT_FALSE(obj) << cut;
    }
}

} // namespace
} // namespace kit
