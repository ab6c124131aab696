// Ids of the drawing framework's resources (vudure.rc).
#pragma once

// The mark of a chart whose rows the host filters: a funnel.
#define VUDURE_ICON_FILTER_MARK 50011
