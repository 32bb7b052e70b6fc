'use strict';
// AVI and WMV videos of a built site play in headless Chromium: each player page's
// <video> plays the MP4 copy (muted, time advancing, the source's shape), shows the
// poster before it plays, and offers the original for download, both from a web
// server on 127.0.0.1 and from file://.
//
//   node playback.test.js --cli PATH/kestrune-cli --templates PATH/DravellinTemplates

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const tools = require('./site-tools.js');

function option(name) {
    const i = process.argv.indexOf(name);
    if (i < 0 || i + 1 >= process.argv.length)
        throw new Error('usage: node playback.test.js --cli PATH --templates DIR');
    return path.resolve(process.argv[i + 1]);
}

const cli = option('--cli');
const templatesDir = option('--templates');

// Each clip is red for its first half second and green after it: the poster, taken at
// one second, is green, while the first frame a player would show without it is red.
const CLIPS = [
    { name: 'harbour.avi', width: 320, height: 240, codec: ['-c:v', 'mpeg4', '-c:a', 'mp3'], audio: true },
    { name: 'quay.avi', width: 256, height: 144, codec: ['-c:v', 'mjpeg'], audio: false },
    { name: 'speech.wmv', width: 320, height: 240, codec: ['-c:v', 'wmv2', '-c:a', 'wmav2'], audio: true },
    { name: 'boats.wmv', width: 176, height: 144, codec: ['-c:v', 'wmv1'], audio: false },
];

function makeClip(dir, clip) {
    const size = `${clip.width}x${clip.height}`;
    const args = ['-loglevel', 'error', '-y',
        '-f', 'lavfi', '-i', `color=c=red:s=${size}:r=10:d=0.5`,
        '-f', 'lavfi', '-i', `color=c=0x00ff00:s=${size}:r=10:d=1.5`];
    if (clip.audio) args.push('-f', 'lavfi', '-i', 'sine=sample_rate=22050:duration=2');
    args.push('-filter_complex', '[0:v][1:v]concat=n=2:v=1[v]', '-map', '[v]');
    if (clip.audio) args.push('-map', '2:a');
    args.push(...clip.codec, path.join(dir, clip.name));
    tools.runOrThrow('ffmpeg', args);
}

// A small static server with byte ranges, as a web host serves the site.
function serve(root) {
    const types = { '.htm': 'text/html', '.mp4': 'video/mp4', '.jpg': 'image/jpeg', '.css': 'text/css' };
    const server = http.createServer((req, res) => {
        const file = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname));
        if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            res.writeHead(404);
            res.end();
            return;
        }
        const size = fs.statSync(file).size;
        const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Accept-Ranges': 'bytes' };
        const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range || '');
        if (range) {
            const start = range[1] ? Number(range[1]) : size - Number(range[2]);
            const end = range[1] && range[2] ? Math.min(Number(range[2]), size - 1) : size - 1;
            res.writeHead(206, { ...headers, 'Content-Range': `bytes ${start}-${end}/${size}`, 'Content-Length': end - start + 1 });
            fs.createReadStream(file, { start, end }).pipe(res);
        } else {
            res.writeHead(200, { ...headers, 'Content-Length': size });
            fs.createReadStream(file).pipe(res);
        }
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let work;
let site;
let browser;
let server;

before(async () => {
    assert.ok(fs.existsSync(cli), `${cli} is missing`);
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-playback-'));
    const media = path.join(work, 'media');
    fs.mkdirSync(media);
    for (const clip of CLIPS) makeClip(media, clip);
    const project = path.join(work, 'show.ksp');
    tools.writeProject(project, {
        width: 800,
        template: 'aurora_800',
        title: 'Harbour days',
        description: '',
        videos: CLIPS.map((c) => ({ file: path.join(media, c.name), title: c.name })),
    });
    site = path.join(work, 'site');
    const result = tools.run(cli, ['build', project, site, '--templates', templatesDir],
        { env: { ...process.env, XDG_CACHE_HOME: path.join(work, 'cache') } });
    assert.equal(result.status, 0, `kestrune-cli build failed:\n${result.stdout}${result.stderr}`);
    assert.equal(result.stderr, '', 'no warnings');
    server = await serve(site);
    browser = await tools.launchBrowser({ width: 800, height: 600 });
});

after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// The colour at the middle of the video element as the screen shows it.
async function middleColour(page) {
    const box = await page.locator('video').boundingBox();
    const png = await page.screenshot({ clip: { x: box.x + box.width / 2 - 2, y: box.y + box.height / 3 - 2, width: 4, height: 4 } });
    return page.evaluate(async (b64) => {
        const img = new Image();
        img.src = `data:image/png;base64,${b64}`;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return Array.from(g.getImageData(1, 1, 1, 1).data.slice(0, 3));
    }, png.toString('base64'));
}

for (const origin of ['http', 'file']) {
    for (const [i, clip] of CLIPS.entries()) {
        test(`${clip.name} plays from ${origin}`, async () => {
            const base = `${path.parse(clip.name).name}_${i}`;
            const url = origin === 'http'
                ? `http://127.0.0.1:${server.address().port}/${base}.htm`
                : `file://${path.join(site, `${base}.htm`)}`;
            const page = await browser.context.newPage();
            const problems = [];
            page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
            page.on('pageerror', (e) => problems.push(`script error: ${e.message}`));
            try {
                await page.goto(url, { waitUntil: 'load' });
                const video = page.locator('video');
                assert.equal(await video.count(), 1);
                assert.equal(await page.locator('video source').getAttribute('src'), `${base}.play.mp4`);
                assert.equal(await video.getAttribute('poster'), `${base}.poster.jpg`);
                const original = page.locator('a[download]');
                assert.equal(await original.getAttribute('href'), `${base}${path.extname(clip.name)}`);
                assert.match(await original.textContent(), /Download the original/);

                // Before playing: the poster (green), not the first frame (red).
                await page.waitForFunction(() => document.querySelector('video').readyState >= 1);
                assert.equal(await video.evaluate((v) => v.paused && v.currentTime === 0), true);
                await page.waitForFunction(() => {
                    const img = new Image();
                    img.src = document.querySelector('video').poster;
                    return img.complete && img.naturalWidth > 0;
                });
                const [r, g, b] = await middleColour(page);
                assert.ok(g > 150 && r < 100 && b < 100, `the poster is shown before playing: rgb(${r}, ${g}, ${b})`);

                // Playing, muted: enough data, time advancing, the source's shape.
                const state = await video.evaluate(async (v) => {
                    v.muted = true;
                    await v.play();
                    const start = v.currentTime;
                    await new Promise((resolve) => {
                        const check = () => (v.readyState === 4 && v.currentTime > start + 0.3 ? resolve() : setTimeout(check, 50));
                        check();
                    });
                    return { readyState: v.readyState, advanced: v.currentTime - start, w: v.videoWidth, h: v.videoHeight, error: v.error };
                });
                assert.equal(state.readyState, 4);
                assert.ok(state.advanced > 0.3);
                assert.equal(state.error, null);
                assert.ok(Math.abs(state.w / state.h - clip.width / clip.height) < 0.02,
                    `shape ${state.w}x${state.h} of a ${clip.width}x${clip.height} source`);
                assert.ok(state.w <= clip.width && state.h <= clip.height, 'never enlarged');
                assert.deepEqual(problems, []);
            } finally {
                await page.close();
            }
        });
    }
}
