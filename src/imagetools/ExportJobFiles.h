#pragma once

#include <string>

namespace orvane {

// Helpers shared by the two export jobs.
namespace exportjob {

// A new UUID in canonical upper-case text form.
std::string newUuidText();

}  // namespace exportjob

}  // namespace orvane
