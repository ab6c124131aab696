// Writes the store source of a large project in the shape of the sample: a road
// in sections of 600 m, each built by the same six crews in turn, a section
// starting a week after the one before (in cycles of 2000 sections); every
// activity has a resource assignment and a cost and is linked to the one before.
//   kavra_project_generate ACTIVITIES SOURCE [STORE_NAME]
// STORE_NAME is the project file the source names (default "large.vsp");
// kavra_store_compile SOURCE <folder>/STORE_NAME compiles it.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Row order is the building order within a section, and main picks the row with (a - 1) % 6. The
// resource and cost account words must match the ids of items main writes, since they are printed
// after an @ as references.
constexpr const char* crews_value[6][4] = {
    // task, code, resource, cost account
    {"Site clearing", "Clear", "R_Crew1", "CA_Labour"},  {"Excavation", "Excavate", "R_Excavator", "CA_Plant"},
    {"Sub-base", "Base", "R_Crew2", "CA_Labour"},        {"Asphalt paving", "Asphalt", "R_Paver", "CA_Plant"},
    {"Road marking", "Marking", "R_Crew1", "CA_Labour"}, {"Inspection", "Inspect", "R_Inspector", "CA_Labour"},
};
// Working days for each row of crews_value, by the same index. They add up to 17, so section 1
// fills days 0 to 16.
constexpr int durations[6] = {3, 5, 4, 3, 1, 1};
constexpr double section_length = 600.0;

int fail(const std::string& message) {
  std::fprintf(stderr, "kavra_project_generate: %s\n", message.c_str());
  return 1;
}

// "date 2024-03-04T08:00" for a working day counted from Monday 2024-03-04.
std::string work_date(long day, int hour) {
  // days since 1970-01-01 to the civil date (proleptic Gregorian)
  long z = 19786 + day / 5 * 7 + day % 5 + 719468;
  // Counting from 1 March of year 0 puts the leap day at the end of a year, and 146097 days make
  // 400 years. Working day 7 becomes calendar day 7 / 5 * 7 + 7 % 5 = 9, so z = 739263, era = 5
  // and doe = 8778. The plain divisions rely on day not being negative.
  const long era = z / 146097;
  const long doe = z - era * 146097;
  // Removes the leap days before dividing by 365: (8778 - 6 + 0 - 0) / 365 = 24, and then doy =
  // 8778 - 8766 = 12.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March = 0, in a repeating pattern of 153 days per five months. With doy = 12
  // this gives mp = 0, d = 13 and m = 3, hence 2024-03-13.
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil year.
  const long y = yoe + era * 400 + (m <= 2);
  char buf[96];
  std::snprintf(buf, sizeof buf, "date %04ld-%02ld-%02ldT%02d:00", y, m, d, hour);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return fail("usage: kavra_project_generate ACTIVITIES SOURCE [STORE_NAME]");
  char* end = nullptr;
  const long activities = std::strtol(argv[1], &end, 10);
  // *end refuses trailing text, an empty argument parses as 0 and fails the lower bound, and an
  // overflowing number is clamped by strtol beyond the range.
  if (*end || activities < 1 || activities > 5000000) return fail("ACTIVITIES is a count from 1 to 5000000");
  const std::string name = argc == 4 ? argv[3] : "large.vsp";
  // The name is printed between quotes without escaping.
  if (name.find('"') != std::string::npos || name.find('\\') != std::string::npos)
    return fail("the store name holds a quote or a backslash");
  // Binary mode keeps the line ends as plain \n on Windows too. Opening empties an existing file,
  // so the arguments are checked first.
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return fail(std::string("cannot write ") + argv[2]);

  std::fprintf(out,
               "# Generated: %ld activities in sections of six.\n"
               "store project \"%s\"\nuses \"system.vsr\"\nuses \"Kavra20.vsr\"\n\n"
               "item WorkWeek : Calendar\n  Name = \"Five-day week\"\n  WorkDays = 31\nend\n",
               activities, name.c_str());
  const char* resources[][4] = {{"R_Crew1", "General crew", "0", "45.0"},
                                {"R_Crew2", "Base crew", "0", "48.5"},
                                {"R_Excavator", "Excavator", "1", "120.0"},
                                {"R_Paver", "Asphalt paver", "1", "210.0"},
                                {"R_Inspector", "Inspector", "0", "65.0"}};
  for (auto& r : resources)
    std::fprintf(out, "item %s : Resource\n  Name = \"%s\"\n  Kind = %s\n  Rate = %s\n  Calendar = @WorkWeek\nend\n",
                 r[0], r[1], r[2], r[3]);
  std::fprintf(out,
               "item CA_Labour : CostAccount\n  Name = \"Labour\"\n  Code = \"100\"\nend\n"
               "item CA_Plant : CostAccount\n  Name = \"Plant\"\n  Code = \"200\"\nend\n");

  // Rounds up, so a last section may be partly built: 7 activities give 12 / 6 = 2 sections.
  const long sections = (activities + 5) / 6;
  for (long s = 1; s <= sections; ++s)
    std::fprintf(out, "item L%ld : Location\n  Name = \"Section %ld\"\n  From = %.1f\n  To = %.1f\nend\n", s, s,
                 (s - 1) * section_length, s * section_length);

  long day = 0;
  for (long a = 1; a <= activities; ++a) {
    const long section = (a - 1) / 6 + 1;
    const int crew = static_cast<int>((a - 1) % 6);
    const int duration = durations[crew];
    // The first crew sets the section's start day and the others carry on from it. Section 2
    // starts on day 5 and section 2001 on day 0 again, which keeps the dates bounded.
    if (crew == 0) day = (section - 1) % 2000 * 5;
    std::fprintf(out, "item A%ld_R : ResourceAssignment\n  Resource = @%s\n  Units = 1\nend\n", a, crews_value[crew][2]);
    std::fprintf(out, "item A%ld_C : Cost\n  Account = @%s\n  Amount = %d.0\nend\n", a, crews_value[crew][3],
                 360 * duration);
    // Finish lies on the last day worked, hence the - 1: clearing in section 1 runs from
    // 2024-03-04T08:00 to 2024-03-06T17:00. The strings from work_date live until the call ends,
    // so their c_str pointers stay valid.
    std::fprintf(
        out,
        "item A%ld : Activity\n  Name = \"%s, section %ld\"\n  Code = \"%s-%ld\"\n  Start = %s\n  Finish = %s\n"
        "  Duration = %d\n  LocationFrom = %.1f\n  LocationTo = %.1f\n  Location = @L%ld\n"
        "  Calendar = @WorkWeek\n  Resources = [@A%ld_R]\n  Costs = [@A%ld_C]\nend\n",
        a, crews_value[crew][0], section, crews_value[crew][1], section, work_date(day, 8).c_str(),
        work_date(day + duration - 1, 17).c_str(), duration, (section - 1) * section_length, section * section_length,
        section, a, a);
    // Link K1 joins A1 to A2, so there is one link fewer than there are activities.
    if (a > 1)
      std::fprintf(out,
                   "item K%ld : Link\n  Predecessor = @A%ld\n  Successor = @A%ld\n  LinkType = 0\n  Lag = 0\nend\n",
                   a - 1, a - 1, a);
    day += duration;
  }

  // This item stays open while the lists below are appended; its end is written after the cost
  // accounts.
  std::fprintf(out, "item Road : Project\n  Name = \"Generated road, %ld sections\"\n  Calendar = @WorkWeek\n",
               sections);
  constexpr long per_line = 64;
  // With 130 activities the lines start at A1, A65 and A129, and the last holds two.
  for (long a = 1; a <= activities; a += per_line) {
    std::fprintf(out, "  Activities += [");
    for (long i = a; i < a + per_line && i <= activities; ++i) std::fprintf(out, i == a ? "@A%ld" : " @A%ld", i);
    std::fprintf(out, "]\n");
  }
  // The strict comparison matches the number of links, and a single activity writes no Links line.
  for (long a = 1; a < activities; a += per_line) {
    std::fprintf(out, "  Links += [");
    for (long i = a; i < a + per_line && i < activities; ++i) std::fprintf(out, i == a ? "@K%ld" : " @K%ld", i);
    std::fprintf(out, "]\n");
  }
  std::fprintf(out, "  Resources = [@R_Crew1 @R_Crew2 @R_Excavator @R_Paver @R_Inspector]\n");
  std::fprintf(out, "  CostAccounts = [@CA_Labour @CA_Plant]\nend\n");
  const bool ok = std::ferror(out) == 0;
  // fclose comes first in the condition so that the file is closed even after an earlier write
  // error. It also flushes, so it can be the first to report a failed write. ferror had to be read
  // while the stream was still open.
  if (std::fclose(out) != 0 || !ok) return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
