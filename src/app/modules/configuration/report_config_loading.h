#pragma once

namespace vorda {

// Wires the report settings into sign-in: every ConfigurationController reads them from
// the back office, and sign-in loads them through one. The settings drawer lives above
// the sign-in flow, so the program installs this once at start.
void installReportConfigLoading();

} // namespace vorda
