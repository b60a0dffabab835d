/*
 * Sets one environment variable for a scope; destruction restores the earlier value, or unsets it
 * if there was none.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace orvane::test {

// Sets an environment variable (or, with a null value, removes it) for one scope.
class ScopedEnvironment {
public:
    // Only the name pointer is kept, so it must outlive the object; the earlier value is copied
    // because setenv may invalidate getenv's pointer.
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* previous = std::getenv(name)) {
            m_previous = previous;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (m_previous) {
            ::setenv(m_name, m_previous->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

}  // namespace orvane::test
