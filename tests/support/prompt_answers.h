#pragma once

#include "app/data/access/access_repository.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace vorda::test {

// The supervisor's prompt answered by the test while this object lives: each prompt's
// subtitle is kept in `asked`, and `answer` is given back (none: the prompt is cancelled).
// The station's own prompt is back when it goes, so no test leaks its answers:
//
//   std::optional<test::PromptAnswers> m_prompt;
//   void init() { m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("juntar")}); }
//   void cleanup() { m_prompt.reset(); }
class PromptAnswers {
public:
    explicit PromptAnswers(std::optional<AuthorizationAnswer> answer = std::nullopt)
        : answer(std::move(answer))
    {
        AccessRepository::setAsker(
            [this](QString subtitle, std::optional<QString>) -> QCoro::Task<std::optional<AuthorizationAnswer>> {
                asked << subtitle;
                if (whileAsking)
                    co_await whileAsking();
                co_return this->answer;
            });
    }
    ~PromptAnswers() { AccessRepository::setAsker({}); }

    PromptAnswers(const PromptAnswers &) = delete;
    PromptAnswers &operator=(const PromptAnswers &) = delete;

    std::optional<AuthorizationAnswer> answer;
    QStringList asked;
    // Runs while the prompt is up, before it answers (none: it answers at once).
    std::function<QCoro::Task<void>()> whileAsking;
};

} // namespace vorda::test
