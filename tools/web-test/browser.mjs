// The browser the page's tests and pictures run in: Debian's Chromium, headless.
import { execFileSync } from 'node:child_process';

// No calls home: this machine's network is closed, and the figures should not wait on it.
export const BROWSER_ARGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic'];

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium not found on PATH (install Debian\'s chromium, or set CHROMIUM)');
  }
}
