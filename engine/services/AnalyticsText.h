// The analytics log lines' texts, appended to a line the caller keeps, so a line made again in
// the same room allocates nothing (engine::Log::KeptLine). The same texts as ToInvariantText and
// ParamsText give.
//   line.assign("event: ").append(name).append(" : ");
//   engine::AppendParamsText(line, params);
#pragma once
#include <string>

#include "engine/services/Analytics.h"

namespace engine {

void AppendInvariantText(std::string& out, const AnalyticsValue& value);
void AppendParamsText(std::string& out, const AnalyticsParams& params);

}  // namespace engine
