// Generator of large database files for the benchmarks (filled in with the data layer).
