// A histogram presentation as tab-separated text: the cost histogram's
// periods with the values of its shown series, or the resource histogram's
// rows with their bars. Every cell is followed by a tab; lines end with a
// line feed.
#pragma once

#include <string>

#include "charts/histogram/histogram_frame.h"

// The histogram of the contract's presentation computed off screen (values
// only) and written as text, its dates in `date_format`; "" for a kind other
// than 1, 2, 4 and 8. The platform's date format is the same afterwards.
[[nodiscard]] std::string histogram_text(Presentation_contract& contract, Histogram_services services, int mode,
                                         const std::string& date_format);

// A computed frame's cost histogram (mode 1 by time, 2 by location): ""
// without an accumulator. Dates in the current format.
[[nodiscard]] std::string export_cost_histogram(const Histogram_frame& frame, int mode);
// A computed frame's resource histogram (mode 4 by time, 8 by location): a
// title line per row, then a line per bar.
[[nodiscard]] std::string export_resource_histogram(const Histogram_frame& frame, int mode);

// Makes histogram_text the text export's writer of histogram presentations.
void install_histogram_text_export();
