#pragma once

#include <span>

// The main window's components: kind, place, size, first text, hint and
// anchors, in creation order (which is also the Tab order). Places are in
// pixels within the form's client area, or within Panel1 for the components
// on it, at the design size; they are not scaled with the system's font.

inline constexpr int kDesignClientWidth = 687;
inline constexpr int kDesignClientHeight = 371;
inline constexpr int kFormLeft = 294;
inline constexpr int kFormTop = 265;
// Below this the lists would have no room left; the window keeps its width.
inline constexpr int kMinimumClientWidth = 687;
inline constexpr int kMinimumClientHeight = 260;

// Panel 0's width, where the bar has room; it yields first.
inline constexpr int kStatusPanel0Width = 450;
// Panel 1's least: room for "DDE= " and a published value of the usual
// length.
inline constexpr int kStatusPanel1Width = 150;
inline constexpr int kFontPixelHeight = 11;
inline constexpr const char* kFontName = "MS Sans Serif";
inline constexpr const char* kFormCaption = "Avistrel   [tarvok]";

enum class ComponentKind { Label, Edit, Memo, Panel, StatusBar };

// Which edges of its parent a component keeps its distance to.
struct Anchors {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Component {
    const char* name;
    int id;
    ComponentKind kind;
    int parentId; // 0: the form
    Rect place;
    const char* text; // before the creation handler replaces it
    const char* hint; // nullptr: shows no hint
    Anchors anchors;
    bool tabStop;
    bool horizontalScrollBar; // memos; both have a vertical one
};

std::span<const Component> FormComponents();
const Component* FindComponent(int id);

// Where an anchored component goes when its parent's client area is
// `width` x `height` (the form's design size gives its own place). A size
// that would turn negative stays 0.
Rect AnchoredPlace(const Component& component, int width, int height);
