/*
 * Holds the browser side of the pages as string constants: three scripts and a style sheet. In the
 * run page, news from a stream reaches said(), which passes counts to counted(), and that either
 * calls show() for the newest record or only renews the position and links. show() numbers its
 * requests with `asked` and compares after each await, so a late answer cannot overwrite a newer
 * one. The page and the worker meet in the `follow` and `leave` messages. The worker sorts its run
 * names, and an event's `run` indexes that list: tabs on b, a and a ask for a, b, and run 1 means
 * b.
 */
#include "serve/assets.h"

namespace serve {

// The run page follows its run through the server's events: each says how many records the
// run holds. A page that follows the newest record shows it; a page of one record keeps it
// and only counts. Only the newest picture is asked for: a request overtaken by a newer one
// is not waited for, and its answer is not shown.
const char* const kPageScript = R"js('use strict';
(() => {
  const page = document.body.dataset;
  if (!page.run) return;
  const $ = (id) => document.getElementById(id);
  // The run's name comes percent-encoded, as a URL carries it.
  const base = '/run/' + page.run;
  const view = page.view || '';
  const following = page.follow === '1';
  let shown = Number(page.record);
  let count = Number(page.count);
  let asked = 0;
  let lastMaps = 0;
  let mapsTimer = null;

  function links() {
    const at = (k) => base + '?record=' + k + view;
    $('first').href = at(1);
    $('previous').href = at(Math.max(1, shown - 1));
    $('next').href = at(Math.min(count, shown + 1));
    $('last').href = at(count);
    $('number').max = String(count);
  }

  // A record that cannot be read: the server's reason in place of its chart, the way to the
  // others kept.
  function unreadable(k, reason) {
    shown = k;
    $('position').textContent = 'record ' + k + ' of ' + count;
    $('unreadable').textContent = 'Record ' + k + ' cannot be read: ' + reason.trim();
    $('unreadable').hidden = false;
    $('chart').hidden = true;
    $('number').value = String(k);
    $('record-figure').href = base + '/figure.svg?record=' + k + view;
    $('record-file').href = base + '/record.rec?record=' + k;
    links();
  }

  async function show(k, tries = 3) {
    const ask = ++asked;
    let facts;
    try {
      const answer = await fetch(base + '/facts?record=' + k);
      if (ask !== asked) return;
      // Refused for good: the record cannot be read, and asking again changes nothing.
      if (answer.status === 422) {
        const reason = await answer.text();
        if (ask === asked) unreadable(k, reason);
        return;
      }
      if (!answer.ok) throw new Error(String(answer.status));
      facts = await answer.json();
    } catch {
      // The server busy, or gone: asked again a few times, since the newest record's event
      // may be the run's last; the next event asks again too.
      if (ask === asked && tries > 1) setTimeout(() => { if (ask === asked) show(k, tries - 1); }, 1000);
      return;
    }
    if (ask !== asked) return;
    shown = facts.number;
    count = Math.max(count, facts.count);
    $('unreadable').hidden = true;
    $('chart').hidden = false;
    $('position').textContent = 'record ' + facts.number + ' of ' + count;
    $('read-at').textContent = facts.read_at;
    // The server's own wording of the rate and the dead time.
    $('rate').textContent = facts.rate;
    $('dead').textContent = facts.dead;
    $('number').value = String(facts.number);
    $('chart').src = base + '/picture.png?record=' + facts.number + view;
    $('record-figure').href = base + '/figure.svg?record=' + facts.number + view;
    $('record-file').href = base + '/record.rec?record=' + facts.number;
    links();
    // The server already holds newer records than the event that asked for this one said.
    if (following && facts.count > k) show(facts.count);
  }

  function showMaps() {
    mapsTimer = null;
    lastMaps = Date.now();
    $('timemaps').src = base + '/timemaps.svg?count=' + count;
  }

  function counted(newCount, writing) {
    $('writing').textContent = writing ? 'being written' : 'not being written';
    if (newCount === count && !following) return;
    count = newCount;
    if (following && count > 0 && count !== shown) {
      show(count);
    } else {
      $('position').textContent = 'record ' + shown + ' of ' + count;
      links();
    }
    // The time maps are heavier: at most one every two seconds.
    if (mapsTimer === null && count > 0) {
      mapsTimer = setTimeout(showMaps, Math.max(0, 2000 - (Date.now() - lastMaps)));
    }
  }

  // What the stream says of itself: refused (the browser gives up on it), or the server
  // gone (the browser tries again, and the next event clears the word).
  const state = (text) => {
    $('stream').textContent = text;
    $('stream').hidden = text === '';
  };
  const said = (news) => {
    if (news.refused !== undefined || news.state === 'refused') {
      state('The server refused to follow this run' + (news.refused ? ' (' + news.refused + ')' : '') +
            ': reload the page to try again.');
    } else if (news.failed !== undefined) {
      state('The server could not read this run just now (' + news.failed + '): it reads it again at its next change.');
    } else if (news.state === 'unreachable') {
      state('The server cannot be reached: trying again.');
    } else {
      state('');
      counted(news.count, news.being_written);
    }
  };
  // The tabs of a browser share one stream through a shared worker: a browser opens only a
  // few connections to a server, and each stream would hold one of them for good.
  if (typeof SharedWorker === 'function') {
    const worker = new SharedWorker('/static/follow.js', {name: 'camview-follow'});
    worker.port.onmessage = (message) => said(message.data);
    worker.port.postMessage({follow: page.run});
    window.addEventListener('pagehide', () => worker.port.postMessage({leave: true}));
    window.addEventListener('pageshow', (event) => {
      if (event.persisted) worker.port.postMessage({follow: page.run});
    });
  } else {
    const events = new EventSource(base + '/events');
    events.onmessage = (event) => said(JSON.parse(event.data));
    events.onerror = () => said({state: events.readyState === EventSource.CLOSED ? 'refused' : 'unreachable'});
    window.addEventListener('pagehide', () => events.close());
  }
})();
)js";

// The shared worker of a browser's run pages: one stream of /events for every run its tabs
// follow, opened anew when that set changes, each event handed to the tabs of its run.
const char* const kFollowScript = R"js('use strict';
const tabs = new Map();  // a tab's port: the run it follows
let source = null;
let names = [];

function tell(name, news) {
  for (const [port, run] of tabs) {
    if (name === null || run === name) port.postMessage(news);
  }
}

function reopen() {
  const wanted = [...new Set(tabs.values())].sort();
  if (wanted.join('/') === names.join('/')) return;
  if (source) source.close();
  source = null;
  names = wanted;
  if (names.length === 0) return;
  // Each name comes from its page percent-encoded, as a query's value carries it.
  const events = new EventSource('/events?' + names.map((name) => 'run=' + name).join('&'));
  const asked = names;
  events.onmessage = (event) => {
    const news = JSON.parse(event.data);
    tell(asked[news.run], news);
  };
  events.onerror = () => tell(null, {state: events.readyState === EventSource.CLOSED ? 'refused' : 'unreachable'});
  source = events;
}

onconnect = (event) => {
  const port = event.ports[0];
  port.onmessage = (message) => {
    if (message.data.follow) {
      tabs.set(port, message.data.follow);
    } else {
      tabs.delete(port);
    }
    reopen();
  };
};
)js";

// The token arrives in the fragment, which the browser never sends; it goes to the server
// once, in a header, and comes back as a cookie the page's scripts cannot read.
const char* const kLoginScript = R"js('use strict';
(async () => {
  const said = new URLSearchParams(location.hash.slice(1));
  const token = said.get('token');
  history.replaceState(null, '', '/login');
  const status = document.getElementById('status');
  if (!token) {
    status.textContent = 'Open the address with #token=... that the owner of the server gave you.';
    return;
  }
  const answer = await fetch('/login/check', {headers: {'Authorization': 'Bearer ' + token}});
  if (answer.ok) {
    location.replace('/');
  } else {
    status.textContent = 'That token is not this server\'s.';
  }
})();
)js";

// The ids here are those the run page's script looks up, so a rename has to be made in both. The
// [hidden] rule needs its !important: #chart sets display: block, and an id selector would
// otherwise outweigh both the browser's own rule for hidden elements and a plain [hidden] one, so
// the old picture would stay in view when unreadable() sets chart.hidden. Pixelated rendering
// keeps hard pixel edges when the picture is scaled. Rules belong in this sheet rather than in
// style attributes, since the page policy's style-src 'self' makes the browser ignore inline
// styles.
const char* const kPageStyle = R"css(body { font-family: sans-serif; margin: 1em 2em; color: #111; }
table { border-collapse: collapse; }
th, td { border-bottom: 1px solid #ccc; padding: 0.2em 0.8em; text-align: left; }
td.number { text-align: right; }
nav a, nav form { margin-right: 0.8em; display: inline-block; }
#chart { image-rendering: pixelated; border: 1px solid #444; display: block; margin: 0.6em 0; }
#timemaps { max-width: 100%; display: block; margin-top: 1em; }
dl { display: grid; grid-template-columns: max-content auto; gap: 0.1em 1em; }
dt { font-weight: bold; }
dd { margin: 0; }
.error { color: #a00; }
[hidden] { display: none !important; }
input[type=number] { width: 6em; }
)css";

}  // namespace serve
