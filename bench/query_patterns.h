#pragma once
// The filters the stock-out query benchmarks type in: a month and a city (one customer in ten),
// four years and one customer by name.
namespace bench {

struct QueryPattern {
  const char* label;
  const char* company;
  const char *from, *to;
};
inline constexpr QueryPattern kQueryPatterns[] = {
    {"month+city", "青岛", "2024-03-01", "2024-03-31"},
    {"4 years+customer", "青岛盛正装饰材料厂", "2021-01-01", "2024-12-31"},
};

}  // namespace bench
