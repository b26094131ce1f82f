// The desktop side of the browser tests: a week's games as the playthrough plays them (its
// JSON form), and the desktop app run headless on a script, for screens to compare with.
const fs = require('fs');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');

const ROOT = path.join(__dirname, '..', '..', '..');

// BRIVO_DESKTOP_APP and BRIVO_CONTENT_DIR (set by tests/web/run.sh from a desktop build).
function desktop() {
  const app = process.env.BRIVO_DESKTOP_APP, content = process.env.BRIVO_CONTENT_DIR;
  return { app: app && fs.existsSync(app) ? app : null, content: content && fs.existsSync(content) ? content : null };
}

// The steps of WEEK's three games, from the playthrough's maker (solutions and places on screen).
function weekSteps(content, week) {
  const maker = path.join(ROOT, 'tools', 'playthrough', 'make_playthrough.py');
  return JSON.parse(execFileSync('python3', [maker, '--resources', path.join(content, 'resources'), '--json', String(week)],
                                 { encoding: 'utf8' }));
}

// A step back into the headless app's script line.
function scriptLine(s) {
  return `+${s.after} ${s.op} ${s.args.join(' ')}`.trimEnd();
}

// Runs the desktop app headless on SCRIPT_LINES with the week packs over file://; returns
// its screenshot folder, its data folder and its log.
function runHeadless(app, content, work, lines, { width = 1280, height = 720 } = {}) {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const script = path.join(work, 'script.txt');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const dirs = { shots: path.join(work, 'shots'), data: path.join(work, 'data'), cache: path.join(work, 'cache') };
  const r = spawnSync(app, ['--headless', '--content-url', 'file://' + path.join(content, 'server') + '/',
    '--script', script, '--data-dir', dirs.data, '--cache-dir', dirs.cache, '--screenshot-dir', dirs.shots,
    '--screen-width', String(width), '--screen-height', String(height), '--until-time', '900'],
  { encoding: 'utf8', timeout: 600000 });
  fs.writeFileSync(path.join(work, 'brivo.stderr'), r.stderr || '');
  if (r.status !== 0) throw new Error(`desktop app exited with ${r.status}: ${(r.stderr || '').slice(-2000)}`);
  return { ...dirs, log: r.stderr };
}

module.exports = { desktop, weekSteps, scriptLine, runHeadless };
