#pragma once
// How the diff pane shows a file: the layout mode, soft wrapping and
// context trimming, one value. The viewer keeps it and hands it whole to
// the row model, which builds the visible rows with it, and to the
// painter, which lays them out. The settings file stores the mode by name;
// everywhere else it is this enum.

#include <cstdint>

namespace patch {

enum class ViewMode : std::uint8_t {
    Unified = 0,
    Split = 1,
};

struct ViewState {
    ViewMode mode = ViewMode::Unified;
    bool wrap = false;         // in effect: wanted and allowed for the file shown
    bool trimContext = false;  // fold long runs of context

    bool split() const { return mode == ViewMode::Split; }

    friend bool operator==(const ViewState& a, const ViewState& b)
    {
        return a.mode == b.mode && a.wrap == b.wrap && a.trimContext == b.trimContext;
    }
    friend bool operator!=(const ViewState& a, const ViewState& b) { return !(a == b); }
};

}  // namespace patch
