// camview-serve in a real browser: while the render tool's "c" adds to a run, the run page's
// record number advances, the chart shown is the render tool's PNG of that record pixel for
// pixel, stepping and the view's arguments show the records and views they name, and the
// browser's console says nothing is wrong. The README's picture of the page is checked too.
// Usage: node serve_in_browser.js CAMVIEW_SERVE CAMVIEW_RENDER NODE_MODULES DOCS_PICTURE [--write]
'use strict';
const assert = require('node:assert/strict');
const {render, startServer, stopServer, launchBrowser, os, fs, path} = require('./serve_common.js');

const [serveTool, renderTool, modules, docsPicture, write] = process.argv.slice(2);
const chromium = process.env.CAMVIEW_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromium) || !fs.existsSync(path.join(modules, 'puppeteer-core'))) {
  console.log(`skipped: ${chromium} or puppeteer-core in ${modules} is missing`);
  process.exit(77);
}
const puppeteer = require(path.resolve(modules, 'puppeteer-core'));

// The pixels of the page's chart beside those of a PNG file, compared in the page itself,
// through the same decoder: the number of pixels that differ, or -1 when the sizes do.
async function chartDiffers(page, png, box) {
  const data = 'data:image/png;base64,' + fs.readFileSync(png).toString('base64');
  return page.evaluate(async (data, box) => {
    const pixels = async (source, crop) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = 640;
      canvas.height = 480;
      const context = canvas.getContext('2d');
      if (crop) {
        context.drawImage(image, crop.x, crop.y, 640, 480, 0, 0, 640, 480);
      } else {
        if (image.naturalWidth !== 640 || image.naturalHeight !== 480) return null;
        context.drawImage(image, 0, 0);
      }
      return context.getImageData(0, 0, 640, 480).data;
    };
    const chart = document.getElementById('chart');
    const shown = box ? await pixels(box.source, box) : await pixels(chart.src, null);
    const expected = await pixels(data, null);
    if (!shown || !expected) return -1;
    let differ = 0;
    for (let i = 0; i < shown.length; i += 4) {
      if (shown[i] !== expected[i] || shown[i + 1] !== expected[i + 1] || shown[i + 2] !== expected[i + 2]) ++differ;
    }
    return differ;
  }, data, box);
}

async function position(page) {
  return page.$eval('#position', (element) => element.textContent);
}

// Waits until the page says `text` and its chart has loaded the record it names; a page that
// never gets there is described in the failure, with the answers the server refused.
const refusals = [];
async function showing(page, text, number) {
  try {
    await page.waitForFunction((text, number) => {
      const chart = document.getElementById('chart');
      return document.getElementById('position').textContent === text && chart.complete &&
             chart.naturalWidth === 640 && (chart.src.includes('record=' + number + '&') ||
                                            chart.src.endsWith('record=' + number));
    }, {timeout: 10000}, text, number);
  } catch (error) {
    const shown = await page.evaluate(() => {
      const chart = document.getElementById('chart');
      return {position: document.getElementById('position').textContent, chart: chart.src,
              complete: chart.complete, width: chart.naturalWidth,
              stream: document.getElementById('stream').textContent,
              writing: document.getElementById('writing').textContent};
    }).catch(() => ({}));
    error.message += ` waiting for "${text}": the page shows ${JSON.stringify(shown)}; ` +
                     `refused: ${JSON.stringify(refusals)}`;
    throw error;
  }
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'camview-serve-test-'));
  const folder = path.join(work, 'runs');
  fs.mkdirSync(folder);
  const run = path.join(folder, 'bench.h5');
  render(renderTool, ['--run', run, '--keys', 'c', '--records', '12']);
  const server = await startServer(serveTool, [folder]);
  const browser = await launchBrowser(puppeteer, work);
  const complaints = [];
  try {
    const page = await browser.newPage();
    page.on('console', (message) => {
      if (message.text().startsWith('DIAG')) refusals.push(message.text());
      if (message.type() === 'error' || message.type() === 'warn') complaints.push(message.text());
    });
    page.on('pageerror', (error) => complaints.push(String(error)));
    page.on('response', (answer) => {
      if (answer.status() >= 400) refusals.push(`${answer.status()} ${answer.url()}`);
    });
    const expected = (number, keys = '') => {
      const png = path.join(work, `record-${number}${keys ? '-keys' : ''}.png`);
      render(renderTool, [run, '--record', String(number), ...(keys ? ['--keys', keys] : []), '--png', png]);
      return png;
    };

    await page.goto(server.url + 'run/bench.h5');
    await showing(page, 'record 12 of 12', 12);
    assert.equal(await chartDiffers(page, expected(12)), 0, 'the chart of record 12');

    // The page follows a run as it is written: the number it shows advances while the
    // writer adds records, and ends at the last.
    const seen = new Set();
    const watching = setInterval(async () => {
      try { seen.add(await position(page)); } catch { /* between pages */ }
    }, 20);
    const {execFile} = require('node:child_process');
    await new Promise((resolve, reject) => execFile(
        renderTool, ['--run', run, '--append', '--keys', 'c', '--records', '4000'],
        (error) => (error ? reject(error) : resolve())));
    await showing(page, 'record 4012 of 4012', 4012);
    clearInterval(watching);
    const numbers = [...seen].map((text) => Number(text.split(' ')[1]));
    assert.ok(numbers.filter((n) => n > 12 && n < 4012).length >= 1,
              `the record number advanced while the run was written: ${[...seen]}`);
    assert.equal(await chartDiffers(page, expected(4012)), 0, 'the chart of the last record');
    // What the page says beside it follows too: the Record box, so that Show stays where it
    // is, and the rate and dead time in the server's own words.
    assert.equal(await page.$eval('#number', (box) => box.value), '4012', 'the Record box followed');
    const facts = await page.evaluate(async () => (await fetch('/run/bench.h5/facts')).json());
    assert.equal(await page.$eval('#rate', (rate) => rate.textContent), facts.rate, 'the rate as the server says it');
    assert.equal(await page.$eval('#dead', (dead) => dead.textContent), facts.dead, 'the dead time as the server says it');

    // Stepping: each link shows its record, and the chart is that record's.
    await Promise.all([page.waitForNavigation(), page.click('#previous')]);
    await showing(page, 'record 4011 of 4012', 4011);
    assert.equal(await chartDiffers(page, expected(4011)), 0, 'the chart after Previous');
    await Promise.all([page.waitForNavigation(), page.click('#first')]);
    await showing(page, 'record 1 of 4012', 1);
    await Promise.all([page.waitForNavigation(), page.click('#next')]);
    await showing(page, 'record 2 of 4012', 2);
    await page.$eval('#number', (box) => { box.value = '7'; });
    await Promise.all([page.waitForNavigation(), page.click('nav form button')]);
    await showing(page, 'record 7 of 4012', 7);
    assert.equal(await chartDiffers(page, expected(7)), 0, 'the chart of the number typed');
    await Promise.all([page.waitForNavigation(), page.click('#last')]);
    await showing(page, 'record 4012 of 4012', 4012);

    // The view and the scale as arguments: the picture the render tool draws after the keys.
    await page.goto(server.url + 'run/bench.h5?record=7&y=3&scale=1');
    await showing(page, 'record 7 of 4012', 7);
    assert.equal(await chartDiffers(page, expected(7, 'y<right><right><right>p<up>')), 0,
                 'the chart turned and scaled');

    // A record file of the folder: its page shows the render tool's picture of it.
    const kept = path.join(work, 'kept');
    fs.mkdirSync(kept);
    render(renderTool, ['--keys', 'r', '--keep-records', kept]);
    const recordName = fs.readdirSync(kept).find((name) => name.endsWith('.rec'));
    fs.copyFileSync(path.join(kept, recordName), path.join(folder, recordName));
    await page.goto(server.url);
    await Promise.all([page.waitForNavigation(), page.click(`a[href="/record/${recordName}"]`)]);
    await page.waitForFunction(() => document.getElementById('chart').complete &&
                               document.getElementById('chart').naturalWidth === 640, {timeout: 10000});
    const recordPng = path.join(work, 'record.png');
    render(renderTool, [path.join(folder, recordName), '--png', recordPng]);
    assert.equal(await chartDiffers(page, recordPng), 0, 'the chart of a record file');

    // The README's picture of the page: made here with --write, checked otherwise; its chart
    // is what the server draws of the record it shows.
    const small = path.join(folder, 'drift.h5');
    render(renderTool, ['--run', small, '--sim-signal', 'drift', '--keys', 'c', '--records', '40']);
    await page.goto(server.url + 'run/drift.h5');
    await showing(page, 'record 40 of 40', 40);
    await page.waitForFunction(() => document.getElementById('timemaps').complete &&
                               document.getElementById('timemaps').naturalWidth > 0, {timeout: 10000});
    const chartBox = await page.$eval('#chart', (chart) => {
      const box = chart.getBoundingClientRect();
      return {x: Math.round(box.left + window.scrollX) + 1, y: Math.round(box.top + window.scrollY) + 1};
    });
    if (write === '--write') {
      await page.screenshot({path: docsPicture, clip: {x: 0, y: 0, width: 900, height: 1150}});
    }
    const driftPng = path.join(work, 'drift-40.png');
    render(renderTool, [small, '--record', '40', '--png', driftPng]);
    const docs = 'data:image/png;base64,' + fs.readFileSync(docsPicture).toString('base64');
    assert.equal(await chartDiffers(page, driftPng, {...chartBox, source: docs}), 0,
                 'the README picture shows the chart the server draws');

    // The token: handed over in the fragment, kept in a cookie no script can read; the run
    // page then works as without one.
    const tokenFile = path.join(work, 'token');
    fs.writeFileSync(tokenFile, 'a-token-for-the-browser-test\n', {mode: 0o600});
    const guarded = await startServer(serveTool, ['--token-file', tokenFile, folder]);
    try {
      const refused = await page.goto(guarded.url + 'run/bench.h5');
      assert.equal(refused.status(), 401, 'a page without the token');
      await page.goto(guarded.url + 'login#token=a-token-for-the-browser-test');
      await page.waitForFunction(() => location.pathname === '/' && document.readyState === 'complete' &&
                                 document.querySelector('h1') !== null, {timeout: 10000});
      assert.equal(await page.evaluate(() => document.cookie), '', 'the cookie is out of scripts\' reach');
      await page.goto(guarded.url + 'run/bench.h5');
      await showing(page, 'record 4012 of 4012', 4012);
      assert.equal(await page.$eval('#stream', (said) => said.hidden), true, 'nothing said of a stream that is there');
      // A server gone is said on the page, which goes on trying.
      assert.equal(await stopServer(guarded), 0, 'the guarded server ends on SIGTERM');
      await page.waitForFunction(() => !document.getElementById('stream').hidden &&
                                 document.getElementById('stream').textContent.includes('cannot be reached'),
                                 {timeout: 10000});
      await page.goto('about:blank');
    } finally {
      assert.equal(await stopServer(guarded), 0, 'the guarded server ends on SIGTERM');
    }
    // The 401 above is the one complaint expected, and the gone server's refused connections.
    assert.deepEqual(complaints.filter((text) => !text.includes('401') &&
                                       !text.includes('ERR_CONNECTION_REFUSED')), [], 'the browser console');
  } finally {
    await browser.close();
    var ended = await stopServer(server);
    fs.rmSync(work, {recursive: true, force: true});
  }
  assert.equal(ended, 0, 'the server ends on SIGTERM');
}

main().then(() => console.log('camview-serve in the browser: all checks passed'), (error) => {
  console.error(error);
  process.exit(1);
});
