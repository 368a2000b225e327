// How much reading business records adds over parsing their JSON.
//
// Run: build/benchmarks/bench_record_reading   (a RelWithDebInfo or Release build)
//      add --benchmark_repetitions=5 to compare medians on a busy machine
//
// One JSON text holds 10,000 products with every key present, some null. The run times
//   BM_BareParse       the text parsed into a Json value
//   BM_ParseAndRead    the same parse, then every element read with Produto::fromJson
// and ends with the ratio of the two. Reading is meant to cost at most twice the bare
// parse; the program exits with status 1 when it costs more.

#include "records/produto.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using vorda::Produto;
using vorda::records::Json;

constexpr int kProducts = 10'000;

std::string digits(std::mt19937 &rng, int count)
{
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + digit(rng));
    return text;
}

std::string pick(std::mt19937 &rng, const std::vector<std::string> &from)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

std::string textValue(std::mt19937 &rng, const std::string &key, int index)
{
    static const std::vector<std::string> items{
        "Pizza", "Refrigerante", "Suco", "Pão de queijo", "Açaí", "Pastel", "Coxinha",
        "Cerveja", "Água mineral", "Feijoada", "Picanha", "Moqueca", "Brigadeiro", "Café"};
    static const std::vector<std::string> kinds{
        "calabresa", "laranja", "sem gás", "grande", "média", "pequena", "com limão",
        "integral", "tradicional", "especial", "da casa", "lata 350ml", "garrafa 600ml"};
    static const std::vector<std::string> cst{"01", "04", "06", "49", "50", "70", "99"};

    if (key == "codigoBarra")
        return "789" + digits(rng, 10);
    if (key == "descricao")
        return pick(rng, items) + " " + pick(rng, kinds) + " " + std::to_string(index % 97);
    if (key == "dataValidade") {
        const int month = 1 + index % 12;
        return "2025-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-"
            + std::to_string(10 + index % 18) + "T00:00:00";
    }
    if (key == "ncm")
        return digits(rng, 8);
    if (key == "cest")
        return digits(rng, 7);
    if (key.rfind("cst", 0) == 0)
        return pick(rng, cst);
    if (key == "anpCodigo")
        return digits(rng, 9);
    if (key == "anpDescricao")
        return "Gás liquefeito de petróleo " + digits(rng, 2);
    if (key == "observacao")
        return "Servir " + pick(rng, kinds) + "; conferir validade antes da venda.";
    if (key == "imagemGuid" || key == "token") {
        static const char hex[] = "0123456789abcdef";
        std::uniform_int_distribution<int> nibble(0, 15);
        std::string guid;
        for (int i = 0; i < 32; ++i) {
            if (i == 8 || i == 12 || i == 16 || i == 20)
                guid += '-';
            guid += hex[nibble(rng)];
        }
        return guid;
    }
    if (key == "localizacao")
        return "Corredor " + std::to_string(1 + index % 9) + ", prateleira " + std::to_string(1 + index % 5);
    return "REF-" + std::to_string(100000 + index);
}

Json makeValue(std::mt19937 &rng, const std::string &key, int index, qint64 *)
{
    if (key == "id")
        return 1000 + index;
    return std::uniform_int_distribution<qint64>(0, 50'000)(rng);
}

Json makeValue(std::mt19937 &rng, const std::string &, int, double *)
{
    // Money and quantities with cents, a few whole.
    const double value = std::uniform_int_distribution<int>(0, 2'000'000)(rng) / 100.0;
    return std::bernoulli_distribution(0.2)(rng) ? Json(static_cast<qint64>(value)) : Json(value);
}

Json makeValue(std::mt19937 &rng, const std::string &, int, bool *)
{
    return std::bernoulli_distribution(0.3)(rng);
}

Json makeValue(std::mt19937 &rng, const std::string &key, int index, QString *)
{
    return textValue(rng, key, index);
}

// The products as the back office sends them: every key in list order, about one
// value in six null.
std::string makeProductsText()
{
    std::mt19937 rng(20240611);
    std::bernoulli_distribution isNull(1.0 / 6);
    Json list = Json::array();
    for (int i = 0; i < kProducts; ++i) {
        Json product = Json::object();
#define VORDA_BENCH_VALUE(name, type, key)                                                      \
    product[key] = (std::string_view(key) != "id" && isNull(rng))                               \
        ? Json(nullptr)                                                                         \
        : makeValue(rng, key, i, static_cast<type *>(nullptr));
        VORDA_PRODUTO_FIELDS(VORDA_BENCH_VALUE)
#undef VORDA_BENCH_VALUE
        list.push_back(std::move(product));
    }
    return list.dump();
}

const std::string &productsText()
{
    static const std::string text = makeProductsText();
    return text;
}

void BM_BareParse(benchmark::State &state)
{
    const std::string &text = productsText();
    for (auto _ : state) {
        Json json = Json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ParseAndRead(benchmark::State &state)
{
    const std::string &text = productsText();
    for (auto _ : state) {
        const Json json = Json::parse(text);
        std::vector<Produto> products;
        products.reserve(json.size());
        for (const Json &element : json)
            products.push_back(Produto::fromJson(element));
        benchmark::DoNotOptimize(products.data());
        benchmark::ClobberMemory();
        if (products.size() != kProducts || products.back().id != 1000 + kProducts - 1)
            state.SkipWithError("products read wrongly");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndRead)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's real time per iteration so main can compare the two; with
// --benchmark_repetitions the median stands for the run, steadier on a busy machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_median[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                m_last[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> millis(const std::string &name) const
    {
        if (const auto it = m_median.find(name); it != m_median.end())
            return it->second;
        if (const auto it = m_last.find(name); it != m_last.end())
            return it->second;
        return std::nullopt;
    }

private:
    std::map<std::string, double> m_median;
    std::map<std::string, double> m_last;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("JSON text: %d products, %zu bytes\n", kProducts, productsText().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto parse = reporter.millis("BM_BareParse");
    const auto read = reporter.millis("BM_ParseAndRead");
    if (!parse || !read)
        return 0; // a filter left one out: nothing to compare
    const double ratio = *read / *parse;
    std::printf("(a) bare parse %.2f ms, (b) parse + read %.2f ms: %.2fx (limit 2x) %s\n", *parse,
                *read, ratio, ratio <= 2.0 ? "OK" : "TOO SLOW");
    return ratio <= 2.0 ? 0 : 1;
}
