// What the tests of camview-serve share: a server started on a free loopback port and its
// address, a run made by the render tool, and the browser.
'use strict';
const {spawn, execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function render(tool, args) {
  execFileSync(tool, args, {stdio: ['ignore', 'ignore', 'inherit']});
}

// Starts camview-serve (on a free loopback port unless told) and resolves with its process
// and the address it printed.
function startServer(serve, args, listen = '127.0.0.1:0') {
  return new Promise((resolve, reject) => {
    const child = spawn(serve, ['--listen', listen, ...args], {stdio: ['ignore', 'pipe', 'inherit']});
    let said = '';
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const found = said.match(/at (http:\/\/[^ \n]+\/)/);
      if (found) resolve({child, url: found[1]});
    });
    child.on('exit', (code) => reject(new Error(`camview-serve ended with ${code}: ${said}`)));
  });
}

async function stopServer(server) {
  if (server.child.exitCode !== null) return server.child.exitCode;
  server.child.removeAllListeners('exit');
  const ended = new Promise((resolve) => server.child.once('exit', (code, signal) => resolve(code ?? signal)));
  server.child.kill('SIGTERM');
  return ended;
}

async function launchBrowser(puppeteer, workdir) {
  const profile = fs.mkdtempSync(path.join(workdir, 'profile-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--hide-scrollbars',
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: process.env.CAMVIEW_CHROMIUM || '/usr/bin/chromium',
                           headless: true, args, defaultViewport: {width: 900, height: 1400}});
}

module.exports = {render, startServer, stopServer, launchBrowser, os, fs, path};
