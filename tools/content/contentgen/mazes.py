"""Mazes on the 31 x 13 grid, correct by construction.

Corridors run between the cells with even column and even row (a 16 x 7 lattice); the
cell between two joined lattice cells is carved, every other cell stays a wall. So
corridors are one cell wide with a wall between neighbours and every corner reads as a
corner. A random spanning tree of the lattice gives the unique routes from the start to
the four exits; the union of those routes, plus a few short stubs as dead ends, is the maze.
Exits are leaves: no route passes through an exit on its way to another.
"""

from collections import deque
from dataclasses import dataclass
import random

GRID_W, GRID_H = 31, 13
LAT_W, LAT_H = 16, 7


@dataclass(frozen=True)
class Maze:
    lines: tuple          # 13 strings of 31 chars: '#' walkable, ' ' wall, 'S' start, 'E' exit
    start: tuple          # (x, y)
    exits: tuple          # four (x, y); exits[0] is the correct one
    layout: str

    def walkable(self):
        return {(x, y) for y, row in enumerate(self.lines) for x, ch in enumerate(row) if ch != " "}


def neighbours(cell):
    x, y = cell
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        nx, ny = x + dx, y + dy
        if 0 <= nx < GRID_W and 0 <= ny < GRID_H:
            yield nx, ny


def bfs_path(walkable, start, goal, avoid=()):
    """Shortest walkable route from start to goal as a list of cells, or None."""
    avoid = set(avoid) - {goal}
    prev = {start: None}
    q = deque([start])
    while q:
        c = q.popleft()
        if c == goal:
            out = []
            while c is not None:
                out.append(c)
                c = prev[c]
            return out[::-1]
        for n in neighbours(c):
            if n in walkable and n not in prev and n not in avoid:
                prev[n] = c
                q.append(n)
    return None


def reachable(walkable, start):
    seen = {start}
    q = deque([start])
    while q:
        for n in neighbours(q.popleft()):
            if n in walkable and n not in seen:
                seen.add(n)
                q.append(n)
    return seen


# ---- generation ------------------------------------------------------------------------

def _spanning_tree(rng):
    """Randomised Kruskal over the lattice: adjacency sets of lattice nodes."""
    parent = {}

    def find(a):
        while parent.get(a, a) != a:
            parent[a] = parent.get(parent[a], parent[a])
            a = parent[a]
        return a

    edges = []
    for i in range(LAT_W):
        for j in range(LAT_H):
            if i + 1 < LAT_W:
                edges.append(((i, j), (i + 1, j)))
            if j + 1 < LAT_H:
                edges.append(((i, j), (i, j + 1)))
    rng.shuffle(edges)
    adj = {(i, j): set() for i in range(LAT_W) for j in range(LAT_H)}
    for a, b in edges:
        ra, rb = find(a), find(b)
        if ra != rb:
            parent[ra] = rb
            adj[a].add(b)
            adj[b].add(a)
    return adj


def _tree_path(adj, a, b):
    prev = {a: None}
    q = deque([a])
    while q:
        c = q.popleft()
        if c == b:
            break
        for n in adj[c]:
            if n not in prev:
                prev[n] = c
                q.append(n)
    out = []
    c = b
    while c is not None:
        out.append(c)
        c = prev[c]
    return out[::-1]


def _layout_terminals(layout, rng):
    """Start and exit lattice nodes for a layout; exits in screen order."""
    if layout in ("top_left", "top_right"):
        c0 = rng.choice([1, 2, 3])                     # lattice column of the first exit
        exits = [(c0 + 4 * k, 0) for k in range(4)]  # 8 grid columns apart
        start = (0, rng.choice([4, 5, 6]))
    else:  # side_left / side_right: start on one side, exits on the other
        exits = [(LAT_W - 1, j) for j in (0, 2, 4, 6)]
        start = (0, rng.choice([2, 3, 4]))
    if layout.endswith("_right"):
        exits = [(LAT_W - 1 - i, j) for i, j in exits]
        start = (LAT_W - 1 - start[0], start[1])
    return start, exits


def generate(seed, layout, correct_slot):
    """A maze for the layout; correct_slot (0..3) says which exit position is right."""
    rng = random.Random(seed)
    for _ in range(2000):
        start, slots = _layout_terminals(layout, rng)
        adj = _spanning_tree(rng)
        routes = [_tree_path(adj, start, e) for e in slots]
        used = {n for r in routes for n in r}
        edges = {frozenset(p) for r in routes for p in zip(r, r[1:])}
        deg = {n: sum(1 for e in edges if n in e) for n in used}
        if any(deg[e] != 1 for e in slots) or deg[start] != 1:
            continue
        lengths = [len(r) for r in routes]
        if min(lengths) < 8 or max(lengths) > 28:
            continue
        _add_stubs(rng, used, edges, set(slots) | {start})
        exits = [slots[correct_slot]] + [s for k, s in enumerate(slots) if k != correct_slot]
        return _to_maze(used, edges, start, exits, layout)
    raise RuntimeError(f"no maze for seed {seed}")


def _add_stubs(rng, used, edges, terminals):
    """Short dead ends (one to three lattice steps) off the routes; short, so that a child
    who walks in can step back out cell by cell."""
    want = rng.randint(6, 9)
    nodes = sorted(used - terminals)
    rng.shuffle(nodes)
    made = 0
    for n in nodes:
        if made >= want:
            break
        free = [m for m in _lat_neighbours(n) if m not in used]
        if not free:
            continue
        m = rng.choice(free)
        used.add(m)
        edges.add(frozenset((n, m)))
        made += 1
        for _ in range(rng.choice([0, 1, 1, 2])):
            more = [k for k in _lat_neighbours(m) if k not in used]
            if not more:
                break
            k = rng.choice(more)
            used.add(k)
            edges.add(frozenset((m, k)))
            m = k


def _lat_neighbours(n):
    i, j = n
    for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        a, b = i + di, j + dj
        if 0 <= a < LAT_W and 0 <= b < LAT_H:
            yield a, b


def _to_maze(used, edges, start, exits, layout):
    grid = [[" "] * GRID_W for _ in range(GRID_H)]
    for i, j in used:
        grid[2 * j][2 * i] = "#"
    for e in edges:
        (i1, j1), (i2, j2) = tuple(e)
        grid[j1 + j2][i1 + i2] = "#"
    cell = lambda n: (2 * n[0], 2 * n[1])
    sx, sy = cell(start)
    grid[sy][sx] = "S"
    for e in exits:
        ex, ey = cell(e)
        grid[ey][ex] = "E"
    return Maze(tuple("".join(r) for r in grid), (sx, sy), tuple(cell(e) for e in exits), layout)


# ---- placement of the five pictures ----------------------------------------------------

PICTURE = 150.0   # design units the pictures are placed for


def cell_centre(x, y):
    """Centre of a cell in centred design coordinates."""
    return 48.0 * x - 719.5, 128.5 - 48.0 * y


def picture_positions(maze):
    """image_1..4 beside exits 0..3 (image_1 at the correct exit), image_5 beside the start.
    Values are multiples of 0.5 so that they print the same in any float width."""
    def beside(cell):
        cx, cy = cell_centre(*cell)
        x, y = cell
        gap = 24.0 + 8.0 + PICTURE / 2
        if y == 0 and maze.layout.startswith("top") and cell in maze.exits:
            return cx, cy + gap
        if x == 0:
            return cx - gap, cy
        if x == GRID_W - 1:
            return cx + gap, cy
        return cx, cy + gap
    pos = [beside(e) for e in maze.exits] + [beside(maze.start)]
    return [(round(px * 2) / 2, round(py * 2) / 2, 0.0) for px, py in pos]


def solution(maze):
    walk = maze.walkable()
    return bfs_path(walk, maze.start, maze.exits[0], avoid=maze.exits[1:])
