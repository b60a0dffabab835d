/*
 * Collects facts about the machine and turns them into the device information texts.
 * gatherDeviceFacts reads the machine id, os-release, architecture, versions and screen sizes into
 * a DeviceFacts; makeDeviceInfo only formats those facts, so it can be fed any facts.
 * storedHostVersion finds the host version from the stored application kind.
 */
#include "client/DeviceInfo.h"

#include <cctype>

#include "client/ApplicationContext.h"
#include "client/ProcessRunner.h"
#include "client/RequestHeaders.h"
#include "client/ScreenWatch.h"
#include "platform/ScriptText.h"
#include "platform/Services.h"
#include "platform/SystemIdentity.h"

namespace orvane {

std::string trimmedText(std::string_view text) {
    // The cast to unsigned char keeps std::isspace defined for bytes above 127, which a plain char
    // would pass as negative.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

Client::DeviceInfoModel makeDeviceInfo(const DeviceFacts& facts) {
    const auto release = platform::parseOsRelease(facts.osRelease.value_or(std::string()));
    Client::DeviceInfoModel info;
    info.hardwareId =
        facts.machineId ? platform::hardwareIdFromMachineId(*facts.machineId) : std::string();
    info.oldHardwareId = "";
    info.system = trimmedText(release.name);
    info.systemBit = facts.architecture ? trimmedText(*facts.architecture) : std::string();
    // The fixed text stays even when both parts are missing, so a version "22.04" with no build id
    // gives "22.04 (Build )".
    info.systemVersion =
        trimmedText(release.versionId) + " (Build " + trimmedText(release.buildId) + ")";
    info.clientVersion = facts.clientVersion;
    info.officeVersion = facts.officeVersion;
    info.officeBit = "x64";
    for (const auto& [width, height] : facts.screens) {
        // A comma goes only between screens, so two screens give "AxB,CxD" and no screen leaves
        // the display empty.
        if (!info.display.empty()) {
            info.display += ',';
        }
        info.display += platform::numberText(width) + "x" + platform::numberText(height);
    }
    return info;
}

std::string storedHostVersion() {
    const auto stored = platform::settings().string("applicationKind");
    const auto kind = stored ? fromRawValue<ApplicationKind>(*stored) : std::nullopt;
    // A missing setting, text that names no kind, and the kind none all end with an empty version.
    if (!kind || *kind == ApplicationKind::none) {
        return {};
    }
    const auto context = applicationContext();
    return context ? context->hostVersion(*kind) : std::string();
}

DeviceFacts gatherDeviceFacts() {
    DeviceFacts facts;
    facts.machineId = platform::readFirstFile({platform::kMachineIdFile});
    facts.osRelease =
        platform::readFirstFile({platform::kOsReleaseFile, platform::kOsReleaseFallbackFile});
    facts.architecture = runProcess("/usr/bin/uname", {"-m"});
    facts.clientVersion = applicationVersion();
    facts.officeVersion = storedHostVersion();
    facts.screens = ScreenWatch::shared().sizes();
    return facts;
}

}  // namespace orvane
