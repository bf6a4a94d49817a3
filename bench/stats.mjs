// The figures the page's benchmarks report over their rounds.

// The middle value of values (the upper of the two middle ones for an even
// count), which one slow round does not move.
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
