#pragma once

#include "app/data/access/access_repository.h"

#include <QStringList>

#include <functional>
#include <memory>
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
//
// A prompt still up when the object goes (a flow left waiting in `whileAsking`) answers
// from the state it shares with the object, which lives on until that prompt ends.
class PromptAnswers {
    struct State {
        std::optional<AuthorizationAnswer> answer;
        QStringList asked;
        std::function<QCoro::Task<void>()> whileAsking;
    };

public:
    explicit PromptAnswers(std::optional<AuthorizationAnswer> given = std::nullopt)
        : m_state(std::make_shared<State>(State{std::move(given), {}, {}}))
        , answer(m_state->answer)
        , asked(m_state->asked)
        , whileAsking(m_state->whileAsking)
    {
        AccessRepository::setAsker([state = m_state](QString subtitle, std::optional<QString>) {
            return ask(state, std::move(subtitle));
        });
    }
    ~PromptAnswers() { AccessRepository::setAsker({}); }

    PromptAnswers(const PromptAnswers &) = delete;
    PromptAnswers &operator=(const PromptAnswers &) = delete;

private:
    // A coroutine of its own (not the asker's lambda), so that what it reads lives in its
    // frame and not in a lambda that setAsker may replace while it waits.
    static QCoro::Task<std::optional<AuthorizationAnswer>> ask(std::shared_ptr<State> state, QString subtitle)
    {
        state->asked << subtitle;
        if (state->whileAsking) {
            const std::function<QCoro::Task<void>()> wait = state->whileAsking;
            co_await wait();
        }
        // A copy: QCoro's co_return moves from what it is given, and the next prompt gives
        // the same answer again.
        std::optional<AuthorizationAnswer> given = state->answer;
        co_return given;
    }

    std::shared_ptr<State> m_state;

public:
    std::optional<AuthorizationAnswer> &answer;
    QStringList &asked;
    // Runs while the prompt is up, before it answers (none: it answers at once).
    std::function<QCoro::Task<void>()> &whileAsking;
};

} // namespace vorda::test
