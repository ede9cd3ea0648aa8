/*
 * Plain arithmetic over a per-device table, holding no view state: the controller calls these on
 * each layout and on each page change.
 */
#include "ZRIconSwitcherLayout.h"

#include <cmath>

namespace zrcrosspromo {

const ZRIconSwitcherMetrics& ZRIconSwitcherMetrics::forIdiom(zrplatform::DeviceIdiom idiom) {
  // Fields in declaration order: strip height, icon side, icon top, caption top, then slots a page
  // upright and turned; 73 is 57 plus 16.
  static const ZRIconSwitcherMetrics phone{95, 57, 16, 73, 4, 5};
  static const ZRIconSwitcherMetrics pad{117, 72, 18, 90, 6, 7};
  // Any idiom other than Pad gets the phone sizes.
  return idiom == zrplatform::DeviceIdiom::Pad ? pad : phone;
}

// Rounds up: 2 text slots plus 9 items at 4 a page take (11 + 3) / 4 = 3 pages.
unsigned pageCount(unsigned slots, unsigned perPage) { return perPage == 0 ? 0 : (slots + perPage - 1) / perPage; }

ZRSlotRange clampedToItems(ZRSlotRange range, unsigned items) {
  if (range.start >= items) return {range.start, 0};
  // Compared with items - start, so start + count is never computed and cannot overflow; start 8,
  // count 4, items 10 gives count 2.
  if (range.count > items - range.start) range.count = items - range.start;
  return range;
}

std::vector<ZRSlotRange> newlyShownSlots(unsigned oldPage, unsigned oldPerPage, unsigned page, unsigned perPage,
                                         unsigned items) {
  std::vector<ZRSlotRange> ranges;
  auto add = [&](unsigned from, unsigned to) {
    ZRSlotRange range = clampedToItems({from, to - from}, items);
    if (range.count > 0) ranges.push_back(range);
  };
  const unsigned first = page * perPage;
  const unsigned oldFirst = oldPage * oldPerPage;
  if (first < oldFirst) add(first, oldFirst);
  // From page 0 at 4 a page to page 0 at 5, with 10 items, this adds slot 4 alone.
  if (perPage > oldPerPage) {
    const unsigned oldEnd = oldFirst + oldPerPage;
    const unsigned end = first + perPage;
    // Only while the new page ends before the last item: a bar shorter than its page reports nothing here.
    if (oldEnd < end && end < items) add(oldEnd, end);
  }
  return ranges;
}

// Rounds to the nearest page, halves going up: width 320 at offset 500 gives floor(1.06) + 1 = 2,
// and offset 150 gives 0. The test also refuses NaN widths.
unsigned pageAtOffset(float offset, float width) {
  if (!(width > 0.0f)) return 0;
  const float page = std::floor((offset - width / 2.0f) / width) + 1.0f;
  return page > 0.0f ? static_cast<unsigned>(page) : 0u;
}

ZRSlotFrames slotFrames(const ZRIconSwitcherMetrics& m, unsigned position, float slotWidth) {
  ZRSlotFrames frames;
  frames.slot = {static_cast<float>(position) * slotWidth, 0.0f, slotWidth, m.stripHeight};
  frames.button = {(slotWidth - m.iconSide) / 2.0f, m.iconTop, m.iconSide, m.iconSide};
  // Reaches ten points past the button on each side, from one icon side above it down to half its
  // height: -57 + 85.5 = 28.5.
  frames.gloss = {-10.0f, -m.iconSide, m.iconSide + 20.0f, m.iconSide * 1.5f};
  frames.caption = {0.0f, m.captionTop, slotWidth, 20.0f};
  return frames;
}

}  // namespace zrcrosspromo
