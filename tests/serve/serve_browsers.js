// camview-serve as a browser with a past meets it: logged in to two servers of one host at
// once (cookies are kept per host, not per port), and after a token was changed; a figure
// opened from a page drawn as the same file from disk is; eight run pages following their
// runs at once, while another page still loads (a browser opens at most six connections to
// one server); a run of any name reached from the index and followed, and a run whose newest
// record cannot be read.
// Usage: node serve_browsers.js CAMVIEW_SERVE CAMVIEW_RENDER NODE_MODULES
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const {render, startServer, stopServer, launchBrowser, os, fs, path} = require('./serve_common.js');

const [serveTool, renderTool, modules] = process.argv.slice(2);
const chromium = process.env.CAMVIEW_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromium) || !fs.existsSync(path.join(modules, 'puppeteer-core'))) {
  console.log(`skipped: ${chromium} or puppeteer-core in ${modules} is missing`);
  process.exit(77);
}
const puppeteer = require(path.resolve(modules, 'puppeteer-core'));

function tokenFile(work, name, token) {
  const file = path.join(work, name);
  fs.writeFileSync(file, token + '\n', {mode: 0o600});
  return file;
}

// Logs in at `url` with `token`: resolves with what the login page says when it stays, or
// with 'in' once it has gone on to the index.
async function logIn(page, url, token) {
  await page.goto(url + 'login#token=' + token);
  await page.waitForFunction(() => (location.pathname === '/' && document.querySelector('h1')) ||
                             !document.getElementById('status').textContent.startsWith('Checking'),
                             {timeout: 10000});
  return page.evaluate(() => (location.pathname === '/' ? 'in' : document.getElementById('status').textContent));
}

async function tokens(browser, work, folder) {
  const first = await startServer(serveTool, ['--token-file', tokenFile(work, 'first', 'the-first-servers-token'), folder]);
  const second = await startServer(serveTool, ['--token-file', tokenFile(work, 'second', 'the-second-servers-token'), folder]);
  try {
    const page = await browser.newPage();
    assert.equal(await logIn(page, first.url, 'the-first-servers-token'), 'in', 'the first server');
    assert.equal(await logIn(page, second.url, 'the-second-servers-token'), 'in',
                 'the second server, with the first one\'s cookie in the browser');
    for (const server of [first, second]) {
      const answer = await page.goto(server.url + 'run/bench.h5');
      assert.equal(answer.status(), 200, `${server.url} after both logins`);
    }
    // The first server's token changed: the cookie the browser keeps is wrong, the new
    // token logs in all the same.
    assert.equal(await stopServer(first), 0);
    const port = new URL(first.url).port;
    const renewed = await startServer(serveTool, ['--token-file', tokenFile(work, 'renewed', 'the-first-servers-new-token'),
                                                  folder], `127.0.0.1:${port}`);
    try {
      assert.equal((await page.goto(renewed.url + 'run/bench.h5')).status(), 401, 'the old cookie');
      assert.equal(await logIn(page, renewed.url, 'the-first-servers-new-token'), 'in', 'the new token');
      assert.equal((await page.goto(renewed.url + 'run/bench.h5')).status(), 200, 'after the new token');
    } finally {
      assert.equal(await stopServer(renewed), 0);
    }
    await page.close();
  } finally {
    await stopServer(first);
    await stopServer(second);
  }
}

// The record's figure, opened from the run page's link, against the same bytes opened from
// disk: the server's answer must not keep the figure's own styles from it.
async function figures(browser, work, folder) {
  const server = await startServer(serveTool, [folder]);
  try {
    const page = await browser.newPage();
    const complaints = [];
    page.on('console', (message) => complaints.push(message.text()));
    await page.goto(server.url + 'run/bench.h5');
    // The record's figure is a link; the run's figure an image, opened in a tab of its own.
    for (const link of ['#record-figure', '#timemaps']) {
      const href = await page.$eval(link, (element) => element.href || element.src);
      const bytes = await page.evaluate(async (href) => (await fetch(href)).text(), href);
      await page.goto(href);
      const served = await page.screenshot();
      const file = path.join(work, 'figure.svg');
      fs.writeFileSync(file, bytes);
      await page.goto('file://' + file);
      const fromDisk = await page.screenshot();
      assert.ok(served.equals(fromDisk), `${link} opened from the page is drawn as from disk`);
      await page.goto(server.url + 'run/bench.h5');
    }
    assert.deepEqual(complaints, [], 'the browser console');
    await page.close();
  } finally {
    assert.equal(await stopServer(server), 0);
  }
}

async function tabs(browser, work, folder) {
  const server = await startServer(serveTool, [folder]);
  const pages = [];
  try {
    const runs = Array.from({length: 8}, (_, i) => `tab-${i}.h5`);
    for (const run of runs) render(renderTool, ['--run', path.join(folder, run), '--keys', 'c', '--records', '1']);
    // Polled, not by animation frames: those of a page in the background do not come.
    const position = (page, text) => page.waitForFunction(
        (text) => document.getElementById('position').textContent === text, {timeout: 10000, polling: 100}, text);
    for (const run of runs) {
      const page = await browser.newPage();
      await page.goto(server.url + 'run/' + run, {timeout: 10000});
      await position(page, 'record 1 of 1');
      pages.push(page);
    }
    for (const run of runs) {
      render(renderTool, ['--run', path.join(folder, run), '--append', '--keys', 'c', '--records', '2']);
    }
    for (const [i, page] of pages.entries()) {
      await position(page, 'record 3 of 3').catch(() => assert.fail(`the page of ${runs[i]} followed its run`));
    }
    const index = await browser.newPage();
    const answer = await index.goto(server.url, {timeout: 5000});
    assert.equal(answer.status(), 200, 'the index beside eight run pages');
    assert.ok(await index.$('a[href="/run/tab-7.h5"]'), 'the index lists the runs');
    pages.push(index);
  } finally {
    for (const page of pages) await page.close();
    assert.equal(await stopServer(server), 0);
  }
}

// A run whose name a URL must encode, reached by its link in the index and followed as it
// grows; a run whose newest record cannot be read shows why in place of its chart, and its
// next record's chart once it comes.
async function names(browser, work, folder) {
  const odd = 'Lauf 1 (ü) #2.h5';
  render(renderTool, ['--run', path.join(folder, odd), '--keys', 'c', '--records', '1']);
  const bad = path.join(folder, 'last-bad.h5');
  render(renderTool, ['--run', bad, '--keys', 'c', '--records', '2']);
  execFileSync('/usr/bin/python3', ['-c', 'import h5py, sys\n' +
    'with h5py.File(sys.argv[1], "r+") as f:\n' +
    '    f["codes"].id.write_direct_chunk((1, 0), b"not a deflated record", filter_mask=0)', bad]);
  const server = await startServer(serveTool, [folder]);
  try {
    const page = await browser.newPage();
    const position = (text) => page.waitForFunction(
        (text) => document.getElementById('position').textContent === text, {timeout: 10000, polling: 100}, text);
    const drawn = () => page.evaluate(() => {
      const chart = document.getElementById('chart');
      return !chart.hidden && chart.complete && chart.naturalWidth === 640 &&
             document.getElementById('unreadable').hidden;
    });
    await page.goto(server.url);
    let link = null;
    for (const a of await page.$$('a')) {
      if (await a.evaluate((a) => a.textContent) === odd) link = a;
    }
    assert.ok(link, 'the index lists the run by its name');
    await Promise.all([page.waitForNavigation(), link.click()]);
    assert.equal(await page.$eval('h1', (h) => h.textContent), odd, 'its page');
    await position('record 1 of 1');
    render(renderTool, ['--run', path.join(folder, odd), '--append', '--keys', 'c', '--records', '1']);
    await position('record 2 of 2');
    await page.waitForFunction(() => document.getElementById('chart').naturalWidth === 640, {timeout: 10000});

    await page.goto(server.url + 'run/last-bad.h5');
    assert.match(await page.$eval('#unreadable', (p) => (p.hidden ? '' : p.textContent)),
                 /^Record 2 cannot be read: /, 'why its newest record has no chart');
    assert.equal(await page.$eval('#chart', (chart) => chart.hidden), true, 'no chart of it');
    assert.equal(await page.$eval('#previous', (a) => a.getAttribute('href')), '/run/last-bad.h5?record=1');
    render(renderTool, ['--run', bad, '--append', '--keys', 'c', '--records', '1']);
    await position('record 3 of 3');
    await page.waitForFunction(() => !document.getElementById('chart').hidden &&
                               document.getElementById('chart').naturalWidth === 640, {timeout: 10000});
    assert.ok(await drawn(), 'the next record drawn, the reason gone');
    await page.close();
  } finally {
    assert.equal(await stopServer(server), 0);
  }
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'camview-serve-browsers-'));
  const folder = path.join(work, 'runs');
  fs.mkdirSync(folder);
  render(renderTool, ['--run', path.join(folder, 'bench.h5'), '--keys', 'c', '--records', '3']);
  const browser = await launchBrowser(puppeteer, work);
  try {
    await tokens(browser, work, folder);
    await figures(browser, work, folder);
    await tabs(browser, work, folder);
    await names(browser, work, folder);
  } finally {
    await browser.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
}

main().then(() => console.log('camview-serve in a browser with a past: all checks passed'), (error) => {
  console.error(error);
  process.exit(1);
});
