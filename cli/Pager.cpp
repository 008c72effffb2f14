/*
 * On systems other than Windows, CPagerBuffer holds what is written until a screen's worth of
 * lines has come. It then starts the pager once with popen and sends it the held text and
 * everything after. Output that ends before that point is written to `out` directly by the
 * destructor. SIGPIPE is ignored while the pager runs and restored after pclose. On Windows,
 * PagerBuffer always returns null.
 */
#include "Pager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif

namespace cli {

#ifdef _WIN32

std::unique_ptr<std::streambuf> PagerBuffer(std::ostream&, const TerminalOutput&) {
    return nullptr;
}

#else

namespace {

// The pager's command, or empty for none.
std::string PagerCommand() {
    const char* pager = std::getenv("PAGER");
    const std::string command = pager == nullptr ? "less -FRX" : pager;
    if (command.find_first_not_of(" \t") == std::string::npos || command == "cat")
        return {};
    // A program that is not there would take the output with it: sh would only say so.
    const std::size_t begin = command.find_first_not_of(" \t");
    // The program is the first word of the command: for PAGER="less -R" it is "less". A name with
    // a slash is checked as it stands; otherwise each PATH entry is tried, with an empty entry
    // meaning the current directory.
    const std::string program = command.substr(begin, command.find_first_of(" \t", begin) - begin);
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? command : std::string();
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path == nullptr ? "/usr/bin:/bin" : path;;) {
        const std::size_t colon = rest.find(':');
        std::string candidate(colon == 0 ? std::string_view(".") : rest.substr(0, colon));
        candidate.append("/").append(program);
        if (::access(candidate.c_str(), X_OK) == 0)
            return command;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

class CPagerBuffer : public std::streambuf {
public:
    CPagerBuffer(std::ostream& out, std::size_t screenLines) : m_out(out), m_nScreen(screenLines) {}
    ~CPagerBuffer() override {
        if (m_pPager == nullptr) {
            m_out.write(m_held.data(), static_cast<std::streamsize>(m_held.size()));
            m_out.flush();
            return;
        }
        std::fflush(m_pPager);
        ::pclose(m_pPager); // waits until the user has quit the pager
        std::signal(SIGPIPE, m_previousPipeHandler);
    }

protected:
    // A single character goes through xsputn so it is counted and held like any other text.
    // Returning not_eof keeps the stream from failing.
    int_type overflow(int_type ch) override {
        if (ch != traits_type::eof()) {
            const char byte = static_cast<char>(ch);
            xsputn(&byte, 1);
        }
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        const std::string_view bytes(text, static_cast<std::size_t>(size));
        if (m_pPager != nullptr || m_bDirect) {
            Pass(bytes);
            return size;
        }
        m_held.append(bytes);
        for (const char ch : bytes)
            m_nLines += ch == '\n' ? 1 : 0;
        // With a 24-line terminal m_nScreen is 23, so the pager starts as soon as the held text
        // contains 23 newlines; a shorter output never starts one.
        if (m_nLines >= m_nScreen)
            StartPager();
        return size;
    }
    // Text still held is not flushed: it stays in m_held until the line count decides where it
    // goes.
    int sync() override {
        if (m_pPager != nullptr)
            std::fflush(m_pPager);
        else if (m_bDirect)
            m_out.flush();
        return 0;
    }

private:
    void StartPager() {
        const std::string command = PagerCommand();
        if (!command.empty()) {
            // A pager the user quits must not end the program with a signal.
            m_previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
            ::setenv("LESS", "FRX", 0);
            // Flushes every C stream before the pager process starts, so earlier buffered output
            // reaches its destination first.
            std::fflush(nullptr);
            m_pPager = ::popen(command.c_str(), "w");
            if (m_pPager == nullptr)
                std::signal(SIGPIPE, m_previousPipeHandler);
        }
        // From here on, if there is no pager, everything goes straight to `out`, the held text
        // included.
        m_bDirect = m_pPager == nullptr;
        std::string held;
        held.swap(m_held);
        Pass(held);
    }
    void Pass(std::string_view bytes) {
        if (m_pPager == nullptr) {
            m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        } else if (!m_bPagerGone) {
            // Once a write to the pager falls short, as when the user has quit it, every later
            // write is dropped.
            m_bPagerGone = std::fwrite(bytes.data(), 1, bytes.size(), m_pPager) != bytes.size();
        }
    }

    std::ostream& m_out;
    std::size_t m_nScreen;
    std::string m_held; // what was written before it was known to need a pager
    std::size_t m_nLines = 0;
    std::FILE* m_pPager = nullptr;
    bool m_bDirect = false;
    bool m_bPagerGone = false;
    void (*m_previousPipeHandler)(int) = SIG_DFL;
};

} // namespace

std::unique_ptr<std::streambuf> PagerBuffer(std::ostream& out, const TerminalOutput& terminal) {
    if (!terminal.m_bTerminal || terminal.m_nHeight == 0)
        return nullptr;
    // The screen also shows the prompt that follows.
    return std::make_unique<CPagerBuffer>(out, terminal.m_nHeight - 1);
}

#endif

} // namespace cli
