#pragma once

#include <utility>

namespace vorda::test {

// A process-wide seam (a static setter that gives back what it replaced: the tiles' sale
// opener and reopener, a repository's clock) replaced for one test and put back as it was
// when the fixture ends, so no test leaks its opener or clock into the next:
//
//   std::optional<test::ScopedSeam<TableCardWidget::SaleOpener>> m_opener;
//   void init() { m_opener.emplace(&TableCardWidget::setSaleOpener, [this](...) { ... }); }
//   void cleanup() { m_opener.reset(); }
template <typename Value>
class ScopedSeam {
public:
    using Setter = Value (*)(Value);

    ScopedSeam(Setter set, Value value)
        : m_set(set)
        , m_previous(set(std::move(value)))
    {
    }
    ~ScopedSeam() { m_set(std::move(m_previous)); }

    ScopedSeam(const ScopedSeam &) = delete;
    ScopedSeam &operator=(const ScopedSeam &) = delete;

private:
    Setter m_set;
    Value m_previous;
};

} // namespace vorda::test
