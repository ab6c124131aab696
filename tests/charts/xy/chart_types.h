// The chart types of a repository, as the chart tests declare them.
#pragma once

#include <string>

namespace chart_test {

// The chart types as a repository declares them; `{group}` is replaced by the
// declaration of "GroupMaster" and `{types}` by more types.
inline const std::string chart_types = R"(store repository "charts.vsr"
type sysEntity 1
end
type KavraEnumDev 400 : sysEntity
  property Key i32
end
type tl_Project 401 : sysEntity
  property ProjectDirectionKey i32 = 1
end
type FigurePos_gr 402 : sysEntity
  property StartPinX number
  property StartPinY number
  property Width number
  property Height number
  property StretchWidth i32
  property StretchHeight i32
  property DeltaStartPinX number
  property DeltaStartPinY number
  property Figure ref Figure_gr
  property StretchingModeKey i32
  property PinSpecDeltaX number
  property PinSpecDeltaY number
end
type Figure_gr 403 : sysEntity
  property FigurePos ref FigurePos_gr
  property Shape ref Shape_gr
  property ActivityLink ref ActivityLink_gr
end
type ActivityLink_gr 404 : sysEntity
  property PrevTask ref any
  property NextTask ref any
  property PosStartDate date
  property PosStartLoc number
  property PosEndDate date
  property PosEndLoc number
  property TimeOffset number
  property Figure ref Figure_gr
end
type MultiChart_gr 405 : sysEntity
  property StartDate date
  property EndDate date
  property StartLoc number
  property EndLoc number
  property ProjectSize number
  property ViewWidth number
  property AlignType ref KavraEnumDev
  property Shape ref Shape_gr
end
type Ruler_gr 406 : sysEntity
  property StartDate date
  property EndDate date
  property StartLoc number
  property EndLoc number
  property AreaSize number
  property AlignType ref KavraEnumDev
  property Shape ref Shape_gr
end
type MultiChartLine_gr 407 : sysEntity
  property MultiChart ref MultiChart_gr
end
type Shape_gr 408 : sysEntity
  property ShapeKind i32
  property SystemLayerNewId i32
  property Figure ref Figure_gr
  {group}
  property Activity ref ActivityShape
  property MultiChart ref MultiChart_gr
  property Ruller ref Ruler_gr
  property MultiChartLine ref MultiChartLine_gr
  property TimeLocationProject ref tl_Project
  property AnnotationOwner ref Shape_gr
end
type ActivityShape 409 : Shape_gr
  property StartDate date
  property EndDate date
  property StartLoc number
  property EndLoc number
  property Shape ref Shape_gr
  property HistoryMasterShape ref Shape_gr
  property _isMilestone i32
  property MilestoneSymbol i32
end
{types}
)";

// Both arguments go in as raw text. The group lands behind two blanks inside Shape_gr, so its
// first line needs no indent but a second property line brings its own; by default the property
// refers to Shape_gr itself. The types start at the margin after the last end, so they have to be
// whole blocks from type to end.
inline std::string source(const std::string& group = "property GroupMaster ref Shape_gr", const std::string& types = "") {
  // Works on a copy, so the shared constant keeps both placeholders for the next call.
  std::string s = chart_types;
  // 7 is the length of {group} with its braces, and of {types} too. A renamed placeholder needs
  // its search text and count changed together; one that is not found makes replace throw
  // std::out_of_range.
  s.replace(s.find("{group}"), 7, group);
  // Searches the text with the group already in it, so a group that itself held {types} would be
  // filled here instead.
  s.replace(s.find("{types}"), 7, types);
  return s;
}

}  // namespace chart_test
