// A sound server of the tests' own for the browsers, so that every engine's
// audio context can run where the machine has no sound device: Debian's
// PulseAudio with one null sink, on a private socket in a fresh folder (its
// own XDG_RUNTIME_DIR and HOME: as root it starts no server by itself, and
// it must not meet a user's). One server a test process, started by the
// first browser that asks and stopped as the process ends.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const WAIT_MS = 30000;  // the longest the server may take to answer on its socket
const LIFETIME_S = 3600;  // the longest a server lives, past any test file's run

let g_server = null;  // the start's promise: { env, stop }, from the first soundServer()

// What the server's script loads: the socket that clients reach with no
// cookie, and the sink that takes the sound and drops it.
function script(socket) {
  return [
    `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
    'load-module module-null-sink sink_name=silent',
    'set-default-sink silent',
    '',
  ].join('\n');
}

// Resolves once file exists, or rejects after ms or once the program exits.
function appears(file, program, ms) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const look = () => {
      if (fs.existsSync(file)) return resolve();
      if (program.exitCode !== null) return reject(new Error(`pulseaudio exited (${program.exitCode})`));
      if (Date.now() - started > ms) return reject(new Error(`pulseaudio: no socket within ${ms} ms`));
      setTimeout(look, 20);
    };
    look();
  });
}

async function start() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pulse-'));
  const socket = path.join(dir, 'native');
  fs.writeFileSync(path.join(dir, 'server.pa'), script(socket));
  // Bounded by timeout(1) too, so that a test process killed outright leaves
  // no server behind for long.
  const program = spawn('timeout', [String(LIFETIME_S), 'pulseaudio', '-n', '-F', path.join(dir, 'server.pa'), '--daemonize=no',
    '--exit-idle-time=-1', '--use-pid-file=no', '--disable-shm=yes', '--log-target=stderr', '--log-level=error'], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: { PATH: process.env.PATH, HOME: dir, XDG_RUNTIME_DIR: dir },
  });
  // The server must not keep the test process alive: it is stopped as that ends.
  program.unref();
  const stop = () => {
    if (program.exitCode === null) program.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  };
  process.once('exit', stop);
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.once(signal, () => {
      stop();
      process.exit(128 + os.constants.signals[signal]);
    });
  }
  try {
    await appears(socket, program, WAIT_MS);
  } catch (error) {
    stop();
    throw error;
  }
  return { env: { PULSE_SERVER: `unix:${socket}` }, stop };
}

// The variables that point a browser at the server, started on the first
// call: { PULSE_SERVER }.
export async function soundEnv() {
  g_server ??= start();
  return (await g_server).env;
}

// Variables under which a browser finds no sound server at all.
export function noSoundEnv() {
  return { PULSE_SERVER: `unix:${path.join(os.tmpdir(), 'no-pulse-here', 'native')}` };
}
