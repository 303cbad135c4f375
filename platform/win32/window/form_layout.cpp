/*
 * Holds the main window's component table in creation order and answers two questions about it:
 * which entry has a given id, and where an entry goes when the form's client area changes size.
 * AnchoredPlace measures each form-level entry's distance from the design client size of 687 x
 * 371. It then runs AnchorAxis once per axis with the entry's anchors. Entries on Panel1 keep
 * their table place whatever the size.
 */
#include "form_layout.h"

#include <algorithm>
#include <array>

#include "window_ids.h"

namespace {

constexpr Anchors kTopLeft{};
// Kept at the top edge and at the form's right edge, so Panel1 follows the right border without
// changing size.
constexpr Anchors kTopRight{false, true, true, false};
constexpr Anchors kAllEdges{true, true, true, true};
// Left, right and bottom, but not top: stretched across the width and moved with the bottom edge
// at the height it was designed with.
constexpr Anchors kBottomStretched{true, false, true, true};

using K = ComponentKind;

// FindComponent returns the first entry with a matching id, and the order here is the order the
// controls are created in. Panel1 comes before Label7 and Edit7, whose parent it is.
constexpr std::array kComponents{
    Component{"Label1", kIdLabel1, K::Label, 0, {16, 17, 44, 13}, "QTH Lat:", nullptr, kTopLeft, false, false},
    Component{"Edit1", kIdEdit1, K::Edit, 0, {64, 15, 52, 21}, "46.0", nullptr, kTopLeft, true, false},
    Component{"Label2", kIdLabel2, K::Label, 0, {128, 17, 47, 13}, "QTH Lon:", nullptr, kTopLeft, false, false},
    Component{"Edit2", kIdEdit2, K::Edit, 0, {180, 15, 52, 21}, "11.0", nullptr, kTopLeft, true, false},
    Component{"Label4", kIdLabel4, K::Label, 0, {248, 17, 41, 13}, "QTH Alt:", nullptr, kTopLeft, false, false},
    Component{"Edit4", kIdEdit4, K::Edit, 0, {294, 15, 45, 21}, "650.0", nullptr, kTopLeft, true, false},
    Component{"Label6", kIdLabel6, K::Label, 0, {359, 17, 47, 13}, "Scatter P:", nullptr, kTopLeft, false, false},
    Component{"Edit6", kIdEdit6, K::Edit, 0, {412, 15, 45, 21}, "jn56tr", "ScatterPoint Center", kTopLeft, true,
              false},
    Component{"Label3", kIdLabel3, K::Label, 0, {472, 17, 36, 13}, "Radius:", nullptr, kTopLeft, false, false},
    Component{"Edit3", kIdEdit3, K::Edit, 0, {515, 15, 45, 21}, "1.5", "ScatterPoint Radius", kTopLeft, true, false},
    Component{"Panel1", kIdPanel1, K::Panel, 0, {576, 10, 95, 30}, "P1", nullptr, kTopRight, false, false},
    Component{"Label7", kIdLabel7, K::Label, kIdPanel1, {8, 8, 45, 13}, "Track Nr:", nullptr, kTopLeft, false, false},
    Component{"Edit7", kIdEdit7, K::Edit, kIdPanel1, {64, 5, 27, 21}, "0", nullptr, kTopLeft, true, false},
    Component{"Memo2", kIdMemo2, K::Memo, 0, {16, 48, 657, 150}, "Memo2", "ondBclick = select track!", kAllEdges,
              false, false},
    Component{"Memo1", kIdMemo1, K::Memo, 0, {16, 213, 658, 124}, "Memo1", "onclick = datarequest!",
              kBottomStretched, false, true},
    // Docked at the bottom: the whole width, its own height.
    Component{"StatusBar1", kIdStatusBar1, K::StatusBar, 0, {0, 344, 687, 27}, "", nullptr, kBottomStretched, false,
              false},
};

// One axis of the anchoring rule: kept to the near edge, the far edge or
// both (stretched); with neither, the near edge.
void AnchorAxis(int designPos, int designSize, int designParent, int parent, bool nearEdge, bool farEdge, int& pos,
                int& size)
{
    // The distance to the far edge at design size. For example, Memo2 across: 687 - 16 - 657 = 14;
    // in a client 800 wide it stretches to 800 - 16 - 14 = 770.
    const int farGap = designParent - designPos - designSize;
    pos = designPos;
    size = designSize;
    // With the far edge only, the size is kept and the gap is kept. For example, Memo1 down: gap
    // 371 - 213 - 124 = 34, so at height 260 its top is 260 - 34 - 124 = 102. The max keeps a
    // stretched size at 0 once the parent is smaller than the near position plus the gap.
    if (nearEdge && farEdge)
        size = std::max(0, parent - designPos - farGap);
    else if (farEdge)
        pos = parent - farGap - designSize;
}

} // namespace

std::span<const Component> FormComponents() { return kComponents; }

const Component* FindComponent(int id)
{
    // A linear search over the 16 entries; nullptr when no entry has the id.
    for (const Component& component : kComponents) {
        if (component.id == id)
            return &component;
    }
    return nullptr;
}

Rect AnchoredPlace(const Component& component, int width, int height)
{
    // Panel1's children never move within it.
    if (component.parentId != 0)
        return component.place;
    // Each axis is computed apart from the other, against its own design dimension.
    Rect placed;
    AnchorAxis(component.place.left, component.place.width, kDesignClientWidth, width, component.anchors.left,
               component.anchors.right, placed.left, placed.width);
    AnchorAxis(component.place.top, component.place.height, kDesignClientHeight, height, component.anchors.top,
               component.anchors.bottom, placed.top, placed.height);
    return placed;
}
