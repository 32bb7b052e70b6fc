'use strict';
// Sites in the page layout, as phones and computers show them, for every design: no
// sideways scrolling, menu entries large enough to read and tap on a phone (the page's
// own entry in view), each player (a landscape and an upright clip larger than a phone)
// inside the window with its controls, playing, fullscreen allowed; in the frames
// layout each player inside its frame. axe-core finds no critical, serious or moderate fault in the pages (no
// critical or serious one in the frames), and the Nu HTML checker no error. A camera
// clip gets a web-sized copy and a small browser-ready one none; an SRT beside a clip
// shows as a text track with its cues.
//
//   node pages.test.js --cli PATH/kestrune-cli --templates PATH/DravellinTemplates

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { spawn } = require('child_process');
const tools = require('./site-tools.js');

function option(name) {
    const i = process.argv.indexOf(name);
    if (i < 0 || i + 1 >= process.argv.length) throw new Error('usage: node pages.test.js --cli PATH --templates DIR');
    return path.resolve(process.argv[i + 1]);
}

const cli = option('--cli');
const templatesDir = option('--templates');
const templates = tools.listTemplates(templatesDir);

const PHONE = { width: 390, height: 844 };
const DESKTOPS = [
    { width: 768, height: 1024 },
    { width: 1024, height: 768 },
    { width: 1280, height: 800 },
];
const FRAME_WINDOWS = [
    { width: 1024, height: 768 },
    { width: 1280, height: 800 },
];

// Larger than a phone either way round, so that every window must scale them down. The
// phone's clip is a MOV, as phones write them: it gets a copy, and its page the link to
// the original.
const CLIPS = [
    { name: 'harbour wide.mp4', width: 1280, height: 720, title: 'Harbour from the pier' },
    { name: 'upright.mov', width: 720, height: 1280, title: 'Filmed on a phone' },
];
const CUES = ['Welcome to the harbour.', 'The boats come in at dusk.', 'Good night.'];

let work;
let sitesDir;
let server;
let address;
let phone;
let desktop;

function startServer(folder) {
    const child = spawn(cli, ['serve', folder, '--idle-exit', '600'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const firstLine = new Promise((resolve, reject) => {
        const lines = readline.createInterface({ input: child.stdout });
        lines.once('line', resolve);
        child.once('exit', (code) => reject(new Error(`kestrune-cli serve ended (${code}) before its address`)));
        child.once('error', reject);
    });
    return { child, firstLine };
}

function ffmpeg(args) {
    tools.runOrThrow('ffmpeg', ['-nostdin', '-loglevel', 'error', '-y', ...args]);
}

function makeClip(file, width, height, seconds, extra = []) {
    ffmpeg(['-f', 'lavfi', '-i', `testsrc2=size=${width}x${height}:rate=10`, '-f', 'lavfi', '-i',
        `sine=duration=${seconds}`, '-t', String(seconds), '-map', '0:v', '-map', '1:a', '-c:v', 'libx264',
        '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac', ...extra, '-movflags', '+faststart', file]);
}

function srt(cues) {
    return cues.map((text, i) => `${i + 1}\r\n00:00:0${i},000 --> 00:00:0${i},900\r\n${text}\r\n`).join('\r\n');
}

function build(project, site, args = []) {
    const result = tools.run(cli, ['build', project, site, '--templates', templatesDir, '--quiet', ...args],
        { env: { ...process.env, XDG_CACHE_HOME: path.join(work, 'cache') } });
    assert.equal(result.status, 0, `kestrune-cli build failed:\n${result.stdout}${result.stderr}`);
    return result;
}

before(async () => {
    assert.ok(fs.existsSync(cli), `${cli} is missing`);
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-pages-'));
    sitesDir = path.join(work, 'sites');
    fs.mkdirSync(sitesDir);
    const media = path.join(work, 'media');
    fs.mkdirSync(media);
    for (const clip of CLIPS) {
        clip.file = path.join(media, clip.name);
        makeClip(clip.file, clip.width, clip.height, 3);
    }
    fs.writeFileSync(path.join(media, 'harbour wide.en.srt'), '\uFEFF' + srt(CUES));

    for (const template of templates) {
        for (const layout of ['pages', 'frames']) {
            const project = path.join(work, `${template.name}-${layout}.ksp`);
            tools.writeProject(project, {
                width: template.width,
                template: template.name,
                layout,
                title: 'Harbour festival',
                description: 'Three days of music on the quay.\r\nFilmed by the volunteers.',
                videos: CLIPS.map((c) => ({ file: c.file, title: c.title })),
            });
            build(project, path.join(sitesDir, `${template.name}-${layout}`));
        }
    }

    server = startServer(sitesDir);
    address = await server.firstLine;
    assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    const autoplay = ['--autoplay-policy=no-user-gesture-required'];
    phone = await tools.launchBrowser(PHONE, autoplay, { deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    desktop = await tools.launchBrowser(DESKTOPS[0], autoplay);
});

after(async () => {
    if (phone) await phone.close();
    if (desktop) await desktop.close();
    if (server) {
        const ended = new Promise((resolve) => server.child.once('exit', resolve));
        server.child.kill('SIGTERM');
        await ended;
    }
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// The pages of a site: the home page and one per clip, as the site names them.
function sitePages() {
    return ['index.htm', ...CLIPS.map((c, i) => `${encodeURIComponent(path.parse(c.name).name)}_${i}.htm`)];
}

// What a visitor's window shows of the page, measured in it.
function measure(page) {
    return page.evaluate(() => {
        const root = document.documentElement;
        const scroller = document.scrollingElement;
        const box = (e) => {
            const r = e.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
        };
        const video = document.querySelector('main video');
        return {
            width: root.clientWidth,
            height: root.clientHeight,
            sideways: scroller.scrollWidth - scroller.clientWidth,
            menu: [...document.querySelectorAll('nav a')].map((a) => ({
                text: a.textContent,
                current: a.hasAttribute('aria-current'),
                font: parseFloat(getComputedStyle(a).fontSize),
                ...box(a),
            })),
            links: [...document.querySelectorAll('main a')]
                .filter((a) => a.getClientRects().length > 0)
                .map((a) => ({ text: a.textContent, color: getComputedStyle(a).color, ...box(a) })),
            video: video && { ...box(video), controls: video.controls },
            fullscreen: document.fullscreenEnabled,
        };
    });
}

// Whether the page's video plays: muted, its time moves within a few seconds.
async function plays(page) {
    return page.evaluate(async () => {
        const video = document.querySelector('main video');
        video.muted = true;
        try {
            await video.play();
        } catch (e) {
            return `play() failed: ${e.message}`;
        }
        const start = performance.now();
        while (performance.now() - start < 8000) {
            if (video.currentTime > 0.2) return true;
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
        return `currentTime stayed at ${video.currentTime}`;
    });
}

const AXE = require.resolve('axe-core/axe.min.js');

// axe-core's violations in one document of these impacts, as "rule (impact): nodes".
async function axeViolations(frame, impacts) {
    await frame.addScriptTag({ path: AXE });
    const violations = await frame.evaluate(async () => {
        const results = await window.axe.run(document, { resultTypes: ['violations'] });
        return results.violations.map((v) => ({
            id: v.id,
            impact: v.impact,
            nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 3),
        }));
    });
    return violations.filter((v) => impacts.includes(v.impact)).map((v) => `${v.id} (${v.impact}): ${v.nodes.join(', ')}`);
}

function inside(box, width, height) {
    return box.left >= -0.5 && box.top >= -0.5 && box.right <= width + 0.5 && box.bottom <= height + 0.5;
}

for (const template of templates) {
    test(`${template.name}: every page fits phones and computers, plays, and passes axe`, async () => {
        const problems = [];
        const site = `${address}${template.name}-pages/`;
        const windows = [{ browser: phone, size: PHONE, isPhone: true },
            ...DESKTOPS.map((size) => ({ browser: desktop, size, isPhone: false }))];
        for (const { browser, size, isPhone } of windows) {
            const page = await browser.context.newPage();
            await page.setViewportSize(size);
            for (const name of sitePages()) {
                const where = `${name} at ${size.width}x${size.height}`;
                await page.goto(site + name, { waitUntil: 'load' });
                await page.evaluate(() => document.fonts.ready);
                const m = await measure(page);
                if (m.sideways > 0) problems.push(`${where}: scrolls sideways by ${m.sideways} px`);
                // axe cannot judge text on the designs' gradients; the browser's own link blue
                // is unreadable on the dark ones.
                for (const a of m.links)
                    if (a.color === 'rgb(0, 0, 238)') problems.push(`${where}: link "${a.text}" in the browser's own blue`);
                if (isPhone) {
                    for (const a of m.menu) {
                        if (a.font < 16) problems.push(`${where}: menu entry "${a.text}" in ${a.font} px text`);
                        if (a.width < 44 || a.height < 44)
                            problems.push(`${where}: menu entry "${a.text}" is ${a.width}x${a.height} px`);
                    }
                    for (const a of m.links)
                        if (a.height < 44) problems.push(`${where}: link "${a.text}" is ${a.height} px tall`);
                    // The menu is one row that scrolls sideways; the page's own entry is in view.
                    const own = m.menu.find((a) => a.current);
                    if (own && !inside(own, m.width, m.height))
                        problems.push(`${where}: the page's own menu entry is out of view (${own.left}..${own.right})`);
                }
                if (name === 'index.htm') {
                    if (m.video) problems.push(`${where}: the home page has a player`);
                } else {
                    if (!m.video) {
                        problems.push(`${where}: no player`);
                        continue;
                    }
                    if (!m.video.controls) problems.push(`${where}: the player has no controls`);
                    if (!inside(m.video, m.width, m.height))
                        problems.push(`${where}: the player ${JSON.stringify(m.video)} leaves the window ${m.width}x${m.height}`);
                    if (!m.fullscreen) problems.push(`${where}: fullscreen is not enabled`);
                    // Playing depends on the page, not the window: a phone and one computer.
                    if (isPhone || size.width === 1280) {
                        const played = await plays(page);
                        if (played !== true) problems.push(`${where}: does not play (${played})`);
                    }
                }
                if (isPhone || size.width === 1280) {
                    for (const v of await axeViolations(page.mainFrame(), ['critical', 'serious', 'moderate']))
                        problems.push(`${where}: axe ${v}`);
                }
            }
            await page.close();
        }
        assert.deepEqual(problems, []);
    });

    test(`${template.name}: in frames every player stays inside its frame, and axe finds nothing serious`, async () => {
        const problems = [];
        const site = `${address}${template.name}-frames/`;
        const page = await desktop.context.newPage();
        for (const size of FRAME_WINDOWS) {
            await page.setViewportSize(size);
            await page.goto(site + 'index.htm', { waitUntil: 'load' });
            const frame = page.frame({ name: 'video' });
            assert.ok(frame, 'the frameset has a video frame');
            // The frameset's own title page first, as it opens, then each player page.
            const titlePage = `${template.name}_videoframe.htm`;
            for (const name of [titlePage, ...sitePages().slice(1)]) {
                const where = `${name} at ${size.width}x${size.height}`;
                await frame.goto(site + name, { waitUntil: 'load' });
                if (name !== titlePage) {
                    const fit = await frame.evaluate(() => {
                        const video = document.querySelector('video');
                        const r = video.getBoundingClientRect();
                        const root = document.documentElement;
                        return { box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
                            width: root.clientWidth, height: root.clientHeight };
                    });
                    if (!inside(fit.box, fit.width, fit.height))
                        problems.push(`${where}: the player ${JSON.stringify(fit.box)} leaves its frame ${fit.width}x${fit.height}`);
                }
                // The title and menu frames stay as they are: checked with the home page.
                if (size.width === 1280) {
                    const frames = name === titlePage ? page.frames().filter((f) => f !== page.mainFrame()) : [frame];
                    for (const f of frames) {
                        for (const v of await axeViolations(f, ['critical', 'serious']))
                            problems.push(`${where}, frame ${f.name()}: axe ${v}`);
                    }
                }
            }
        }
        await page.close();
        assert.deepEqual(problems, []);
    });
}

test('the Nu HTML checker finds no error in the pages of any design', () => {
    const jar = require.resolve('vnu-jar/build/dist/vnu.jar');
    const files = [];
    for (const template of templates) {
        const site = path.join(sitesDir, `${template.name}-pages`);
        for (const name of fs.readdirSync(site).filter((n) => n.endsWith('.htm'))) files.push(path.join(site, name));
    }
    const result = tools.run('java', ['-jar', jar, '--errors-only', '--format', 'json', '--exit-zero-always', ...files],
        { maxBuffer: 64 << 20 });
    assert.equal(result.status, 0, `the checker did not run:\n${result.stderr}`);
    const messages = JSON.parse(result.stderr || '{"messages":[]}').messages;
    const errors = messages.filter((m) => m.type === 'error' || m.subType === 'fatal')
        .map((m) => `${path.relative(sitesDir, new URL(m.url).pathname)}:${m.lastLine}: ${m.message}`);
    assert.deepEqual(errors, []);
});

test('an SRT beside a clip shows as a text track with its cues', async () => {
    const template = templates[0];
    const page = await desktop.context.newPage();
    await page.goto(`${address}${template.name}-pages/${sitePages()[1]}`, { waitUntil: 'load' });
    const track = await page.evaluate(async () => {
        const element = document.querySelector('main video track');
        if (!element) return null;
        const start = performance.now();
        while (element.readyState < 2 && performance.now() - start < 5000)
            await new Promise((resolve) => setTimeout(resolve, 50));
        const t = element.track;
        return { kind: t.kind, language: t.language, label: t.label, mode: t.mode, state: element.readyState,
            cues: t.cues ? [...t.cues].map((c) => [c.startTime, c.endTime, c.text]) : null };
    });
    await page.close();
    assert.deepEqual(track, {
        kind: 'subtitles', language: 'en', label: 'English', mode: 'showing', state: 2,
        cues: CUES.map((text, i) => [i, i + 0.9, text]),
    });
});

test('a camera clip gets a web-sized copy under the cap; a small browser-ready clip none', () => {
    const media = path.join(work, 'camera');
    fs.mkdirSync(media);
    const camera = path.join(media, 'camera.mp4');
    const small = path.join(media, 'small.mp4');
    // Two seconds of 1080p at a camera's 38 Mb/s, the bitrate held up with filler.
    makeClip(camera, 1920, 1080, 2, ['-b:v', '38M', '-minrate', '38M', '-maxrate', '38M', '-bufsize', '38M',
        '-x264-params', 'nal-hrd=cbr:filler=1']);
    makeClip(small, 320, 180, 2);
    const rate = (file, seconds) => (fs.statSync(file).size * 8) / seconds;
    assert.ok(rate(camera, 2) > 20e6, `the camera clip has ${rate(camera, 2)} b/s`);
    const project = path.join(work, 'camera.ksp');
    tools.writeProject(project, {
        width: 1024,
        template: templates.find((t) => t.width === 1024).name,
        title: 'Camera',
        description: '',
        videos: [{ file: camera, title: 'Camera' }, { file: small, title: 'Small' }],
    });
    const site = path.join(work, 'camera-site');
    build(project, site);
    const copy = path.join(site, 'camera_0.play.mp4');
    assert.ok(fs.existsSync(copy), 'the camera clip has a copy');
    // Six megabits a second for the picture and the sound's share.
    assert.ok(rate(copy, 2) < 6.5e6, `the copy has ${rate(copy, 2)} b/s`);
    assert.match(fs.readFileSync(path.join(site, 'camera_0.htm'), 'utf8'), /<source src="camera_0\.play\.mp4"/);
    assert.ok(!fs.existsSync(path.join(site, 'small_1.play.mp4')), 'the small clip plays as it is');
});
