#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "DovadudeUi.h"

namespace ui {

// File dialogs answered ahead, for tests: each queued answer stands for one dialog (nothing: the
// user cancelled), and the request it answered is kept. A UI layer asks it before it opens a
// real dialog.
class CFileNameAnswers {
public:
    // `filter`: the type chosen in the dialog, as an index into the request's filters.
    void Queue(std::optional<std::u16string> answer, std::size_t filter = 0) {
        if (answer)
            m_answers.push_back(ChosenFile{std::move(*answer), filter});
        else
            m_answers.push_back(std::nullopt);
    }

    // The next answer for this request, or nothing when no answer is queued.
    std::optional<std::optional<ChosenFile>> Take(const FileDialogRequest& request) {
        if (m_answers.empty())
            return std::nullopt;
        m_requests.push_back(request);
        std::optional<ChosenFile> answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }

    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }
    int Pending() const { return static_cast<int>(m_answers.size()); }

private:
    std::deque<std::optional<ChosenFile>> m_answers;
    std::vector<FileDialogRequest> m_requests;
};

} // namespace ui
