'use strict';
// A site made of today's videos, visited in headless Chromium: an MP4 from a camera
// (index at the end), a phone's MOV recorded upright (turned by its track matrix) and
// a WebM from a browser. Each player page must play its video at the video's display
// size; the WebM and the MP4 must not have been re-encoded.
//
//   node modern.test.js --cli PATH/kestrune-cli --templates PATH/DravellinTemplates

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const tools = require('./site-tools.js');

function option(name) {
    const i = process.argv.indexOf(name);
    if (i < 0 || i + 1 >= process.argv.length) throw new Error(`usage: node modern.test.js --cli PATH --templates DIR`);
    return path.resolve(process.argv[i + 1]);
}

const cli = option('--cli');
const templatesDir = option('--templates');

let work;
let browser;
let site;

// name, ffmpeg output options, the display size a browser must report, and whether the
// site plays the copy itself or a stream-copied .play.mp4 with the index first.
const VIDEOS = [
    {
        name: 'camera.mp4',
        make: ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac'],
        width: 320,
        height: 240,
        codec: 'h264',
    },
    {
        name: 'phone.mov',
        make: ['-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac'],
        // This ffmpeg writes a display matrix only when it copies the stream.
        then: ['-c', 'copy', '-metadata:s:v', 'rotate=90'],
        width: 240,
        height: 320,
        codec: 'h264',
    },
    {
        name: 'browser.webm',
        make: ['-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-cpu-used', '8', '-c:a', 'libopus'],
        width: 320,
        height: 240,
        codec: 'vp9',
    },
];

before(async () => {
    assert.ok(fs.existsSync(cli), `${cli} is missing`);
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-modern-'));
    const mediaDir = path.join(work, 'media');
    fs.mkdirSync(mediaDir);
    for (const v of VIDEOS) {
        v.file = path.join(mediaDir, v.name);
        tools.runOrThrow('ffmpeg', ['-nostdin', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
            'testsrc=size=320x240:rate=25', '-f', 'lavfi', '-i', 'sine=duration=2', '-t', '2', '-map', '0:v',
            '-map', '1:a', ...v.make, v.file]);
        if (v.then) {
            const step = path.join(mediaDir, `step-${v.name}`);
            fs.renameSync(v.file, step);
            tools.runOrThrow('ffmpeg', ['-nostdin', '-loglevel', 'error', '-y', '-i', step, ...v.then, v.file]);
        }
    }
    const project = path.join(work, 'modern.ksp');
    tools.writeProject(project, {
        width: 800,
        template: tools.listTemplates(templatesDir).find((t) => t.width === 800).name,
        title: 'Today',
        description: 'Videos as phones and browsers make them.',
        picture: '',
        videos: VIDEOS.map((v) => ({ file: v.file, title: v.name })),
    });
    site = path.join(work, 'site');
    const result = tools.run(cli, ['build', project, site, '--templates', templatesDir, '--quiet']);
    assert.equal(result.status, 0, `kestrune-cli build failed:\n${result.stdout}${result.stderr}`);
    browser = await tools.launchBrowser({ width: 800, height: 600 });
});

after(async () => {
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// What ffprobe says of a file's first video stream.
function videoCodec(file) {
    const result = tools.runOrThrow('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
        'stream=codec_name', '-of', 'default=noprint_wrappers=1:nokey=1', file]);
    return result.stdout.trim().split('\n')[0];
}

VIDEOS.forEach((v, i) => {
    test(`${v.name} plays at ${v.width} x ${v.height}`, async () => {
        const base = `${path.parse(v.name).name}_${i}`;
        const page = await browser.context.newPage();
        try {
            await page.goto(pathToFileURL(path.join(site, `${base}.htm`)).href);
            const video = page.locator('video').first();
            await video.waitFor({ state: 'attached' });
            const state = await video.evaluate(async (el) => {
                el.muted = true;
                if (el.readyState < 1)
                    await new Promise((resolve, reject) => {
                        el.addEventListener('loadedmetadata', resolve, { once: true });
                        el.addEventListener('error', () => reject(new Error(`media error ${el.error && el.error.code}`)),
                            { once: true });
                        setTimeout(() => reject(new Error('no metadata within 20 s')), 20000);
                    });
                await el.play();
                // A loaded machine may take a few seconds to show the first pictures: wait
                // for the time to move rather than for a fixed moment.
                const start = el.currentTime;
                for (let waited = 0; el.currentTime <= start && waited < 10000; waited += 100)
                    await new Promise((resolve) => setTimeout(resolve, 100));
                return { width: el.videoWidth, height: el.videoHeight, src: el.currentSrc, advanced: el.currentTime > start };
            });
            assert.deepEqual([state.width, state.height], [v.width, v.height], `size of ${state.src}`);
            assert.ok(state.advanced, 'the video does not play');

            // Played from a file whose video was not encoded again.
            const played = decodeURIComponent(path.basename(new URL(state.src).pathname));
            assert.ok(fs.existsSync(path.join(site, played)), `${played} is not in the site`);
            assert.equal(videoCodec(path.join(site, played)), v.codec);
        } finally {
            await page.close();
        }
    });
});

// The packets of a file's first picture stream as one digest: equal digests mean the
// stream was copied, not encoded again.
function pictureDigest(file) {
    return tools.runOrThrow('ffmpeg', ['-nostdin', '-loglevel', 'error', '-i', file, '-map', '0:v:0', '-c', 'copy',
        '-f', 'md5', '-']).stdout.trim();
}

test('the WebM plays from its copy; the MP4 and the MOV from stream copies with the index first', () => {
    assert.ok(!fs.existsSync(path.join(site, 'browser_2.play.mp4')), 'the WebM was converted');
    for (const [i, v] of [[0, VIDEOS[0]], [1, VIDEOS[1]]]) {
        const name = `${path.parse(v.name).name}_${i}.play.mp4`;
        const copy = fs.readFileSync(path.join(site, name));
        const moov = copy.indexOf('moov');
        const mdat = copy.indexOf('mdat');
        assert.ok(moov > 0 && mdat > 0 && moov < mdat, `the index of ${name} is not at the front`);
        assert.equal(pictureDigest(path.join(site, name)), pictureDigest(v.file), `${name} was encoded again`);
    }
});
