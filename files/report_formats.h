// The texts of a run's report (calc/run_report.h), one for each kind of
// file --report writes:
//
//   .json  {"program", "version", "friction", "ended", "calculations": [
//            {"complete", "sections": [{...}], "totals": {...}, "pump": {...},
//             "estimates": [{...}], "curve": [{...}]}]}
//   .csv   kind,calculation,section,name,value,unit: one row a value (RFC
//          4180: CRLF line ends, a field with a comma, quote or line end in
//          quotes); kind is section, totals, pump, estimate or curve; for an
//          estimate `section` is its number, for a curve point its gpm
//   .svg   the system curve of each calculation: head in ft against flow in
//          gpm, the worked-out curve solid, the quick estimate dashed, the
//          design point and every re-estimate marked; no script, no outside
//          font or link
#pragma once

#include <string>
#include <string_view>

#include "calc/run_report.h"

enum class ReportKind { kJson, kCsv, kSvg };

std::string reportJson(const RunReport& report);
std::string reportCsv(const RunReport& report);
std::string reportSvg(const RunReport& report);
std::string reportText(const RunReport& report, ReportKind kind);
