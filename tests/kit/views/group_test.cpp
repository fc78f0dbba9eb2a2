// Groups: insertion order, iteration that survives removal, focus moves, routing of
// broadcasts and keys, data transfer order and deferred disposal.
#include "tests/kit/views/app_fixture.h"

#include <gtest/gtest.h>

using namespace kit;
using kit::testing::ProbeView;

namespace {

std::vector<std::string> Names(const Group& g) {
    std::vector<std::string> out;
    for (View* v : g.Children())
        out.push_back(static_cast<ProbeView*>(v)->Name);
    return out;
}

TEST(GroupTest, InsertFrontBackAndBefore) {
    Group g({0, 0, 100, 100});
    auto* a = g.Insert(std::make_unique<ProbeView>("a"));
    g.Insert(std::make_unique<ProbeView>("b"));
    g.InsertBack(std::make_unique<ProbeView>("c"));
    g.InsertBefore(std::make_unique<ProbeView>("d"), a);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"b", "d", "a", "c"}));
    g.MakeFirst(a);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"a", "b", "d", "c"}));
    g.PutInFrontOf(a, nullptr);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"b", "d", "c", "a"}));
    EXPECT_EQ(a->Owner, &g);
    std::unique_ptr<View> taken = g.Remove(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(a->Owner, nullptr);
    EXPECT_EQ(g.Count(), 3);
}

TEST(GroupTest, IterationSurvivesRemovalAndInsertion) {
    Group g({0, 0, 100, 100});
    std::vector<View*> v;
    for (const char* n : {"e", "d", "c", "b", "a"})
        v.push_back(g.Insert(std::make_unique<ProbeView>(n)));
    // Front to back: a b c d e. While visiting b, dispose b itself and d, and insert x at
    // the front: c and e are still visited, d and x are not.
    std::vector<std::string> visited;
    g.ForEachChild([&](View* view) {
        auto* p = static_cast<ProbeView*>(view);
        visited.push_back(p->Name);
        if (p->Name == "b") {
            Dispose(view);
            Dispose(g.At(2)); // d (a, c, d, e after b left)
            g.Insert(std::make_unique<ProbeView>("x"));
        }
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "c", "e"}));
    EXPECT_EQ(Names(g), (std::vector<std::string>{"x", "a", "c", "e"}));
}

TEST(GroupTest, FocusMovesOffBeforeOnAndAlongTheChain) {
    std::vector<std::string> log; // outlives the views that write to it
    kit::testing::Headless h;
    Application app(h.pump);
    app.Init();
    Desktop* desk = app.GetDesktop();
    auto* w1 = desk->Insert(kit::testing::MakeWindow({0, 0, 200, 100}, "one"));
    auto* w2 = desk->Insert(kit::testing::MakeWindow({50, 50, 250, 150}, "two"));
    auto* p1 = w1->Insert(std::make_unique<ProbeView>("p1", Rect{10, 30, 50, 50}, &log));
    auto* p2 = w2->Insert(std::make_unique<ProbeView>("p2", Rect{10, 30, 50, 50}, &log));
    ASSERT_TRUE(p1->TakeFocus());
    EXPECT_TRUE(p1->Focused());
    EXPECT_TRUE(w1->GetState(StateActive));
    EXPECT_TRUE(p1->GetState(StateActive)); // its window is active
    log.clear();
    ASSERT_TRUE(p2->TakeFocus());
    EXPECT_EQ(log, (std::vector<std::string>{"p1:off", "p2:on"}));
    EXPECT_FALSE(p1->Focused());
    EXPECT_FALSE(w1->GetState(StateActive));
    EXPECT_TRUE(p1->GetState(StateSelected)); // still current inside its own window
    EXPECT_EQ(desk->First(), w2);             // the window came to the front
    // Closing the focused window passes the focus on.
    w2->Close();
    EXPECT_TRUE(p1->Focused());
}

TEST(GroupTest, BroadcastStopsAtTheFirstConsumerAndReachesDisabledViews) {
    Group g({0, 0, 100, 100});
    std::vector<std::string> log;
    auto* c = g.Insert(std::make_unique<ProbeView>("c", Rect{}, &log));
    auto* b = g.Insert(std::make_unique<ProbeView>("b", Rect{}, &log));
    auto* a = g.Insert(std::make_unique<ProbeView>("a", Rect{}, &log));
    a->SetState(StateDisabled, true);
    a->Hide();
    b->AnswerBroadcast = 3400;
    int other = 0;
    c->AnswerBroadcast = 3400;
    EXPECT_EQ(SendViewMessage(&g, EvBroadcast, 3400, nullptr), static_cast<View*>(b));
    EXPECT_EQ(log, (std::vector<std::string>{"a:b3400", "b:b3400"}));
    // An answer with another object; no answer gives nil.
    b->Answer = &other;
    EXPECT_EQ(SendViewMessage(&g, EvBroadcast, 3400, nullptr), &other);
    EXPECT_EQ(SendViewMessage(&g, EvBroadcast, 3500, nullptr), nullptr);
    EXPECT_EQ(c->Broadcasts, (std::vector<std::uint16_t>{3500}));
}

TEST(GroupTest, KeysGoToTheFocusedViewOnlyAndDisabledViewsGetNone) {
    Group g({0, 0, 100, 100});
    g.State |= StateFocused;
    auto* a = g.Insert(std::make_unique<ProbeView>("a"));
    auto* b = g.Insert(std::make_unique<ProbeView>("b"));
    b->Select();
    Event e = Event::Key(KeyCode::Del);
    g.HandleEvent(e);
    EXPECT_TRUE(a->Keys.empty());
    EXPECT_EQ(b->Keys, (std::vector<std::uint16_t>{KeyCode::Del}));
    b->SetState(StateDisabled, true);
    Event e2 = Event::Key(KeyCode::Del);
    g.HandleEvent(e2);
    EXPECT_EQ(b->Keys.size(), 1u);
}

// A field of a record, as a control would transfer it.
class FieldView : public View {
public:
    explicit FieldView(std::uint8_t v) : Value(v) {}
    std::uint8_t Value;
    std::size_t TransferData(int mode, void* record) override {
        if (mode == 1) Value = *static_cast<std::uint8_t*>(record);
        if (mode == 2) *static_cast<std::uint8_t*>(record) = Value;
        return 1;
    }
};

TEST(GroupTest, DataTransferWalksTheChildrenInInsertionOrder) {
    Group g({0, 0, 100, 100});
    g.Insert(std::make_unique<FieldView>(1));
    g.Insert(std::make_unique<View>());
    g.Insert(std::make_unique<FieldView>(2));
    g.Insert(std::make_unique<FieldView>(3));
    EXPECT_EQ(g.TransferData(0, nullptr), 3u);
    std::uint8_t record[3] = {};
    g.TransferData(2, record);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 2);
    EXPECT_EQ(record[2], 3);
    const std::uint8_t in[3] = {7, 8, 9};
    g.TransferData(1, const_cast<std::uint8_t*>(in));
    EXPECT_EQ(static_cast<FieldView*>(g.At(0))->Value, 9);
    EXPECT_EQ(static_cast<FieldView*>(g.Last())->Value, 7);
}

// A window that closes itself while handling a command: freeing waits for the dispatch.
class SelfClosing : public Window {
public:
    using Window::Window;
    bool* Alive = nullptr;
    ~SelfClosing() override { *Alive = false; }
    void HandleCommand(Event& e) override {
        if (e.Command == 500) {
            Close();
            // Still alive here although it was disposed.
            EXPECT_TRUE(*Alive);
            ConsumeEvent(e);
        }
    }
};

TEST(GroupTest, DisposeWaitsWhileADispatchReachesTheView) {
    Group g({0, 0, 300, 300});
    g.State |= StateFocused;
    bool alive = true;
    auto w = std::make_unique<SelfClosing>(Rect{0, 0, 200, 100}, "w");
    w->Alive = &alive;
    g.Insert(std::move(w));
    Event e = Event::MakeCommand(500);
    g.HandleEvent(e);
    EXPECT_FALSE(alive); // freed once the group's dispatch returned
    EXPECT_EQ(g.Count(), 0);
}

} // namespace
