// The icon bar's geometry, apart from any view: sizes by device kind, slots per page, pages, and which slots a
// layout newly shows. Lengths are points.
#pragma once

#include <vector>

#include "ZRDeviceProfile.h"
#include "ZROverlayGeometry.h"

namespace zrcrosspromo {

struct ZRIconSwitcherMetrics {
  float stripHeight;
  float iconSide;
  float iconTop;
  float captionTop;  // the icon's side plus its top
  unsigned slotsPortrait;
  unsigned slotsLandscape;

  static const ZRIconSwitcherMetrics& forIdiom(zrplatform::DeviceIdiom idiom);
  unsigned slotsPerPage(bool landscape) const { return landscape ? slotsLandscape : slotsPortrait; }
};

// A run of slots: `count` slots from `start`.
struct ZRSlotRange {
  unsigned start = 0;
  unsigned count = 0;
  friend bool operator==(const ZRSlotRange&, const ZRSlotRange&) = default;
};

// Pages needed for `slots` slots (the feature text's span plus the items), `perPage` to a page.
unsigned pageCount(unsigned slots, unsigned perPage);

// The slots a layout newly shows, going from page `oldPage` with `oldPerPage` slots a page to page `page` with
// `perPage`: the slots before the old first one, then those past the old page's end up to the new end when the new
// end lies before the last of `items` items. Every range is cut to end at the last item; empty ranges are left out.
std::vector<ZRSlotRange> newlyShownSlots(unsigned oldPage, unsigned oldPerPage, unsigned page, unsigned perPage,
                                         unsigned items);
// `range` cut to end at the last of `items` items (count 0 when it starts past them).
ZRSlotRange clampedToItems(ZRSlotRange range, unsigned items);
// The page a paging strip rests on at horizontal offset `offset` with pages `width` wide.
unsigned pageAtOffset(float offset, float width);

// Where a slot's parts go, in the slot's own coordinates (the slot is W wide and the strip's height tall).
struct ZRSlotFrames {
  zroverlay::Rect slot;     // in the scroll content
  zroverlay::Rect button;   // centred, at the icon top
  zroverlay::Rect gloss;    // in the button's coordinates: the highlight over its upper half
  zroverlay::Rect caption;
};
ZRSlotFrames slotFrames(const ZRIconSwitcherMetrics& metrics, unsigned position, float slotWidth);

}  // namespace zrcrosspromo
