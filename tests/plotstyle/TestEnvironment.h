/*
 * Sets one environment variable for a scope: the constructor saves any earlier value before
 * setting the new one, and the destructor puts that value back.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace dovadude_test {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        Set(value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { Set(m_old ? m_old->c_str() : nullptr); }

private:
    void Set(const char* value) {
#ifdef _WIN32
        _putenv_s(m_name.c_str(), value ? value : "");
#else
        if (value)
            setenv(m_name.c_str(), value, 1);
        else
            unsetenv(m_name.c_str());
#endif
    }
    std::string m_name;
    // Empty when the variable was unset at construction, so the destructor removes it instead of
    // setting it to an empty value.
    std::optional<std::string> m_old;
};

} // namespace dovadude_test
