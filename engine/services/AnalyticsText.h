// The analytics log lines' texts, appended to a line the caller keeps, so a line made again in
// the same room allocates nothing. The same texts as ToInvariantText and ParamsText give.
//   line.assign("event: ").append(name).append(" : ");
//   engine::AppendParamsText(line, params);
#pragma once
#include <string>

#include "engine/services/Analytics.h"

namespace engine {

void AppendInvariantText(std::string& out, const AnalyticsValue& value);
// A line to keep and make again: room for an ordinary analytics line from the start.
std::string KeptLine();
void AppendParamsText(std::string& out, const AnalyticsParams& params);

}  // namespace engine
