// Stored forms of views, groups, windows and desktops: round trips with child and sibling
// links, and damaged forms that must fail cleanly.
#include "kit/core/memory_stream.h"
#include "kit/core/type_registry.h"
#include "kit/views/desktop.h"
#include "kit/views/view_types.h"
#include "kit/views/window.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// A view with a sibling link, stored in its own form (like a label and its control).
class LinkView : public View {
public:
    View* Buddy = nullptr;
    void Load(Stream& s) override {
        View::Load(s);
        ReadSiblingLink(s, Buddy);
    }
    void Store(Stream& s) const override {
        View::Store(s);
        WriteSiblingLink(s, Buddy);
    }
};
constexpr std::uint16_t LinkViewId = 800;

struct StoredForms : ::testing::Test {
    TypeRegistry registry;
    void SetUp() override {
        ASSERT_TRUE(RegisterViewTypes(registry));
        ASSERT_TRUE(registry.RegisterType<LinkView>(LinkViewId));
    }
    std::vector<std::uint8_t> Save(const Object& o) {
        MemoryStream s;
        s.SetTypeRegistry(&registry);
        s.WriteObject(&o);
        EXPECT_TRUE(s.Ok());
        return s.Bytes();
    }
    template <class T>
    std::unique_ptr<T> Read(const std::vector<std::uint8_t>& bytes, int* status = nullptr) {
        MemoryStream s(bytes);
        s.SetTypeRegistry(&registry);
        auto o = s.ReadObjectAs<T>();
        if (status) *status = s.Status;
        return o;
    }
};

TEST_F(StoredForms, WindowRoundTripKeepsFieldsChildrenAndLinks) {
    Window w({10, 20, 310, 220}, "C:\\WORK");
    w.Flags = 0x17F;
    w.Number = 3;
    w.HelpCtx = 4001;
    w.Options |= OptionTileable | OptionProgram;
    w.ZoomRect = {1, 2, 3, 4};
    w.FontReference = {"WK System", 15};
    auto* label = w.Insert(std::make_unique<LinkView>());
    auto* control = w.InsertBack(std::make_unique<LinkView>()); // linked forward... and back
    label->Buddy = control;
    control->Buddy = label;
    control->SetBounds({5, 30, 100, 50});
    control->GrowMode = GrowRight;
    w.SetCurrent(control);

    auto copy = Read<Window>(Save(w));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Bounds(), w.Bounds());
    EXPECT_EQ(copy->GetTitle(), "C:\\WORK");
    EXPECT_EQ(copy->Flags, 0x17F);
    EXPECT_EQ(copy->Number, 3);
    EXPECT_EQ(copy->HelpCtx, 4001);
    EXPECT_EQ(copy->Options, w.Options);
    EXPECT_EQ(copy->ZoomRect, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(copy->FontReference, w.FontReference);
    ASSERT_EQ(copy->Count(), 3);
    EXPECT_EQ(copy->WindowFrame, copy->At(1));
    auto* l = dynamic_cast<LinkView*>(copy->At(0));
    auto* c = dynamic_cast<LinkView*>(copy->At(2));
    ASSERT_TRUE(l && c);
    EXPECT_EQ(l->Buddy, c);
    EXPECT_EQ(c->Buddy, l);
    EXPECT_EQ(c->Bounds(), (Rect{5, 30, 100, 50}));
    EXPECT_EQ(c->GrowMode, GrowRight);
    EXPECT_EQ(copy->Current, c);
    // Stored again, the bytes are the same.
    EXPECT_EQ(Save(*copy), Save(w));
}

TEST_F(StoredForms, DesktopKeepsItsBackgroundLink) {
    Desktop d({0, 20, 640, 460});
    d.Insert(std::make_unique<Window>(Rect{0, 0, 200, 100}, "w"));
    auto copy = Read<Desktop>(Save(d));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->BackgroundView, copy->At(1));
    EXPECT_NE(dynamic_cast<DesktopBackground*>(copy->BackgroundView), nullptr);
}

TEST_F(StoredForms, DamagedFormsFailWithoutAView) {
    Window w({0, 0, 200, 100}, "w");
    auto* a = w.Insert(std::make_unique<LinkView>());
    a->Buddy = w.WindowFrame;
    const std::vector<std::uint8_t> good = Save(w);
    // Header: u16 id, then x y w h (4 x i16), state, options, grow, mask, help,
    // font name (length byte), font size, view type; then the child count.
    const std::size_t countAt = 2 + 8 + 2 + 2 + 1 + 2 + 2 + 1 + 2 + 2;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const std::vector<Case> cases = {
        {"negative width",
         [](auto& b) {
             b[6] = 0xFF;
             b[7] = 0xFF;
         }},
        {"child count too large",
         [&](auto& b) {
             b[countAt] = 0xFF;
             b[countAt + 1] = 0xFF;
         }},
        {"cut short", [](auto& b) { b.resize(b.size() - 3); }},
        {"sibling link out of range",
         [&](auto& b) {
             // The link view's form ends with its link; it is the first child.
             const std::size_t childStart = countAt + 2;
             const std::size_t linkAt = childStart + 2 + 8 + 2 + 2 + 1 + 2 + 2 + 1 + 2 + 2;
             b[linkAt] = 9;
         }},
        {"frame link to a view of another class",
         [](auto& b) { b[b.size() - 2] = 1; }}, // the link view is not a frame
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        int status = 0;
        EXPECT_EQ(Read<Window>(bytes, &status), nullptr) << c.what;
        EXPECT_NE(status, StreamOk) << c.what;
    }
    EXPECT_NE(Read<Window>(good), nullptr);
}

} // namespace
