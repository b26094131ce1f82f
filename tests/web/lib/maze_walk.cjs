'use strict';
// A walk of up to nine free cells from the maze's start, read from the maze as the game
// logs it ("Line: N length:L:..." rows, "MazeCircle 0 X:.. Y:.."): the cells, and the rows.
// No start logged: no walk.
function mazeWalk(log) {
  const rows = [];
  let start = null;
  for (const l of log) {
    const m = /^Line: (\d+)\s+length:\d+:(.*)$/.exec(l);
    if (m) rows[Number(m[1])] = Array.from(m[2]);
    const s = /MazeCircle 0 X:(-?\d+)\s+Y:(-?\d+)/.exec(l);
    if (s) start = [Number(s[1]), Number(s[2])];  // the latest maze shown
  }
  if (!start) return { walk: [], rows };
  const free = (x, y) => rows[y] && rows[y][x] !== undefined && rows[y][x] !== ' ';
  const walk = [start];
  const seen = new Set([start.join()]);
  while (walk.length < 9) {
    const [x, y] = walk[walk.length - 1];
    const next = [[1, 0], [0, -1], [0, 1], [-1, 0]].map(([dx, dy]) => [x + dx, y + dy])
      .find(([a, b]) => free(a, b) && !seen.has(`${a},${b}`));
    if (!next) break;
    walk.push(next);
    seen.add(next.join());
  }
  return { walk, rows };
}

// A cell's centre in design space (the maze's cells are 48 wide from x 240.5, y 668.5 down).
const cellPoint = (x, y) => [48 * x + 240.5, 668.5 - 48 * y];

// A finger tracing the walk's points out and back, one every 60 ms, for `ms`, then lifted.
async function traceOutAndBack(tab, points, ms) {
  const there = [...points, ...points.slice(0, -1).reverse()];
  await tab.down(...points[0]);
  const end = Date.now() + ms;
  for (let i = 1; Date.now() < end; i = (i + 1) % there.length) {
    await tab.move(...there[i]);
    await new Promise((r) => setTimeout(r, 60));
  }
  await tab.up();
}

module.exports = { mazeWalk, cellPoint, traceOutAndBack };
