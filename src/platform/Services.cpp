/*
 * Keeps one Slot per service: an atomic pointer plus a once flag. resolve returns whatever pointer
 * is in the slot and, if there is none, makes the real implementation once. installDialogs and
 * ScopedServices store pointers directly, without the once flag. The objects resolve makes are
 * never deleted.
 */
#include "platform/Services.h"

#include <atomic>
#include <mutex>

#include "platform/StandardPaths.h"

namespace orvane::platform {

namespace {

template <class T>
struct Slot {
    // Null until the real implementation is made or a replacement is stored.
    std::atomic<T*> current{nullptr};
    std::once_flag made;
};

Slot<SettingsStore>& settingsSlot() {
    static Slot<SettingsStore> slot;
    return slot;
}
Slot<ScriptService>& scriptsSlot() {
    static Slot<ScriptService> slot;
    return slot;
}
Slot<FileProbe>& filesSlot() {
    static Slot<FileProbe> slot;
    return slot;
}
Slot<RandomSource>& randomSlot() {
    static Slot<RandomSource> slot;
    return slot;
}
Slot<Workspace>& workspaceSlot() {
    static Slot<Workspace> slot;
    return slot;
}
Slot<Dialogs>& dialogsSlot() {
    static Slot<Dialogs> slot;
    return slot;
}

// The real implementations live for the whole process once made.
template <class T, class Make>
T& resolve(Slot<T>& slot, Make make) {
    // Returns a replacement or an already made implementation without touching the once flag.
    if (T* current = slot.current.load()) {
        return *current;
    }
    // call_once ensures that concurrent first callers make one implementation. The
    // compare-exchange keeps a pointer that installDialogs or ScopedServices stored in the
    // meantime.
    std::call_once(slot.made, [&] {
        T* expected = nullptr;
        slot.current.compare_exchange_strong(expected, make());
    });
    return *slot.current.load();
}

template <class T>
void swapIn(Slot<T>& slot, T* replacement, T*& previous, bool& replaced) {
    // A null replacement leaves the slot alone and is marked as not replaced, so the destructor
    // leaves that slot alone too.
    replaced = replacement != nullptr;
    if (replaced) {
        previous = slot.current.exchange(replacement);
    }
}

}  // namespace

SettingsStore& settings() {
    return resolve(settingsSlot(), [] {
        // Only where the settings lock is held, so that no other run writes the same file.
        const auto& place = settingsPlace();
        // An empty file name means there is no usable place; the store then lives for this run
        // only, and its reason is the refusal's text or the configuration folder's path.
        if (place.file.empty()) {
            return new SettingsStore(SettingsStore::forThisRunOnly(
                place.refusal ? place.refusal->text()
                              : (configDirectory() / "orvane").string() + ": it cannot be used"));
        }
        std::string why;
        // Without the lock, the store is also for this run only, and its reason names the lock
        // file and why the lock failed.
        if (lockSettings({}, &why) != LockState::held) {
            return new SettingsStore(SettingsStore::forThisRunOnly(
                settingsLockFile().string() + ": the settings lock cannot be taken: " + why));
        }
        // The lock holder alone: what earlier runs' writes left half done is no one's now.
        SettingsStore::removePartialWrites(place.folder, place.name);
        // Reached only while holding the lock, after the leftovers of partial writes have been
        // removed.
        return new SettingsStore(SettingsStore::atFileIn(place.folder, place.name, place.file));
    });
}

ScriptService& scriptService() {
    return resolve(scriptsSlot(), [] { return new OsascriptService(); });
}

FileProbe& fileProbe() {
    return resolve(filesSlot(), [] { return new SystemFileProbe(); });
}

RandomSource& randomSource() {
    return resolve(randomSlot(), [] { return new SystemRandomSource(); });
}

Workspace& workspace() {
    return resolve(workspaceSlot(), [] { return new DesktopWorkspace(); });
}

Dialogs& dialogs() {
    return resolve(dialogsSlot(), [] { return new HeadlessDialogs(); });
}

void installDialogs(Dialogs& dialogs) {
    // Stored directly, so that resolve's fast path returns these dialogs from now on.
    dialogsSlot().current.store(&dialogs);
}

ScopedServices::ScopedServices(const Replacements& replacements) {
    // The indices of m_replaced follow the order of these six slots, and the destructor uses the
    // same order.
    swapIn(settingsSlot(), replacements.settings, m_previous.settings, m_replaced[0]);
    swapIn(scriptsSlot(), replacements.scripts, m_previous.scripts, m_replaced[1]);
    swapIn(filesSlot(), replacements.files, m_previous.files, m_replaced[2]);
    swapIn(randomSlot(), replacements.random, m_previous.random, m_replaced[3]);
    swapIn(workspaceSlot(), replacements.workspace, m_previous.workspace, m_replaced[4]);
    swapIn(dialogsSlot(), replacements.dialogs, m_previous.dialogs, m_replaced[5]);
}

ScopedServices::~ScopedServices() {
    // Only replaced slots are restored. Each gets back the pointer it held before, which is null
    // if that service was never made.
    if (m_replaced[0]) {
        settingsSlot().current.store(m_previous.settings);
    }
    if (m_replaced[1]) {
        scriptsSlot().current.store(m_previous.scripts);
    }
    if (m_replaced[2]) {
        filesSlot().current.store(m_previous.files);
    }
    if (m_replaced[3]) {
        randomSlot().current.store(m_previous.random);
    }
    if (m_replaced[4]) {
        workspaceSlot().current.store(m_previous.workspace);
    }
    if (m_replaced[5]) {
        dialogsSlot().current.store(m_previous.dialogs);
    }
}

}  // namespace orvane::platform
