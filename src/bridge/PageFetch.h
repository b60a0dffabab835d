#pragma once

#include <string>

// The URL texts of the pages' fetches.
namespace orvane {

// Whether a page's url text is a URL at all (absolute or relative, strictly formed). Only http and
// https URLs can then be fetched; others fail as downloads.
bool isPageUrl(const std::string& text);
// The URL's full written form, as the download events name their source.
std::string absoluteUrlText(const std::string& text);

}  // namespace orvane
