// Clusters of items with marks: check boxes (a 32-bit value, item i = bit i) and radio
// buttons (a 16-bit value, the marked item), both with a 32-bit mask of enabled items.
#pragma once

#include "kit/views/view.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

namespace ControlColor {
constexpr char ClusterNormal = 0x48;
constexpr char ClusterSelected = 0x49;
constexpr char ClusterDisabled = 0x4A;
constexpr char ClusterHot = 0x4B;
} // namespace ControlColor

// The most items a cluster holds (one bit each of the value and the enable mask).
constexpr int MaxClusterItems = 32;

class Cluster : public View {
public:
    Cluster();
    Cluster(const Rect& bounds, std::vector<std::string> items);

    std::vector<std::string> Items;
    std::uint32_t Value = 0;
    std::uint32_t EnableMask = 0xFFFFFFFF; // bit i: item i can be changed
    int Sel = 0;                           // the item with the focus mark

    bool ItemEnabled(int item) const;
    // Sets the enable mask; the focus mark moves to an enabled item. A cluster without an
    // enabled item takes no focus: Tab and clicks pass over it.
    void SetEnableMask(std::uint32_t mask);
    virtual bool Marked(int item) const = 0;
    // What Space or a click does to an enabled item.
    virtual void Press(int item) = 0;
    // The text of the item's mark: "[X]" / "( )".
    virtual std::string_view MarkText(bool marked) const = 0;

    int RowHeight() const;
    int Rows() const;
    Rect ItemRect(int item) const;
    int ItemAtPoint(Point local) const;

    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleKey(Event& event) override;
    void HandleMouseDown(Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;

    // The view's form, then u16 item count, the item texts, u32 value, u32 enable mask.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    void MoveSel(int delta);

private:
    void FollowEnabledItems();
};

class CheckBoxes : public Cluster {
public:
    using Cluster::Cluster;
    bool Marked(int item) const override;
    void Press(int item) override;
    std::string_view MarkText(bool marked) const override { return marked ? "[X]" : "[ ]"; }
    // Data: u32, item i = bit i.
    std::size_t TransferData(int mode, void* record) override;
};

class RadioButtons : public Cluster {
public:
    using Cluster::Cluster;
    // Value NoItem marks none.
    static constexpr std::uint32_t NoItem = 0xFFFF;
    bool Marked(int item) const override { return static_cast<std::uint32_t>(item) == Value; }
    void Press(int item) override;
    std::string_view MarkText(bool marked) const override { return marked ? "(*)" : "( )"; }
    // Data: u16, the marked item.
    std::size_t TransferData(int mode, void* record) override;
};

} // namespace kit
