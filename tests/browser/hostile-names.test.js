'use strict';
// A site whose videos are named to run script ("javascript:...;x.gif", a name that
// closes its attribute, a title that closes its link), served by "kestrune-cli serve"
// and visited in headless Chromium: a click on each menu entry opens that video's own
// page in the video frame, its picture loads, and nothing runs (no dialog, no
// navigation to a script address, no error thrown by the pages).
//
//   node hostile-names.test.js --cli PATH/kestrune-cli --templates PATH/DravellinTemplates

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
    if (i < 0 || i + 1 >= process.argv.length)
        throw new Error(`usage: node hostile-names.test.js --cli PATH --templates DIR`);
    return path.resolve(process.argv[i + 1]);
}

const cli = option('--cli');
const templatesDir = option('--templates');

// GIF pictures play without a converter and show whether the right file loaded.
const VIDEOS = [
    { name: 'javascript:alert(document.domain);x.gif', title: 'GIF </a><a href=x>' },
    { name: '"><img src=x onerror=alert(2)>.gif', title: "it's <b>bold</b>" },
    { name: "a#b?c%41 d '-e\u00e9.gif", title: 'plain' },
];

let work;
let site;
let server;
let address;
let browser;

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

before(async () => {
    assert.ok(fs.existsSync(cli), `${cli} is missing`);
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-hostile-'));
    const media = path.join(work, 'media');
    fs.mkdirSync(media);
    VIDEOS.forEach((v, i) => {
        v.file = path.join(media, v.name);
        tools.runOrThrow('ffmpeg', ['-nostdin', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
            `color=c=0x${(0x204080 + i * 0x302010).toString(16)}:size=${40 + 8 * i}x30`, '-frames:v', '1', '-f', 'gif',
            v.file]);
    });
    const project = path.join(work, 'hostile.ksp');
    tools.writeProject(project, {
        width: 800,
        template: tools.listTemplates(templatesDir).find((t) => t.width === 800).name,
        layout: 'frames',
        title: 'Best <of> Summer',
        description: '</p><script>alert(3)</script>',
        picture: '',
        videos: VIDEOS.map((v) => ({ file: v.file, title: v.title })),
    });
    site = path.join(work, 'site');
    const result = tools.run(cli, ['build', project, site, '--templates', templatesDir, '--quiet', '--no-convert']);
    assert.equal(result.status, 0, `kestrune-cli build failed:\n${result.stdout}${result.stderr}`);

    server = startServer(site);
    address = await server.firstLine;
    assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    browser = await tools.launchBrowser({ width: 1024, height: 768 });
});

after(async () => {
    if (browser) await browser.close();
    if (server) {
        const ended = new Promise((resolve) => server.child.once('exit', resolve));
        server.child.kill('SIGTERM');
        await ended;
    }
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

VIDEOS.forEach((v, i) => {
    test(`the menu entry of ${JSON.stringify(v.name)} opens its page and runs nothing`, async () => {
        const page = await browser.context.newPage();
        const ran = [];
        page.on('dialog', async (dialog) => {
            ran.push(`dialog: ${dialog.message()}`);
            await dialog.dismiss();
        });
        page.on('pageerror', (error) => ran.push(`error: ${error.message}`));
        page.on('framenavigated', (frame) => {
            if (!/^(http:\/\/127\.0\.0\.1:\d+\/|about:blank)/.test(frame.url())) ran.push(`navigated: ${frame.url()}`);
        });
        try {
            await page.goto(`${address}index.htm`);
            const menu = page.frameLocator('frame[name="menu"]');
            const entry = menu.locator('a.button.video').nth(i);
            assert.equal((await entry.innerText()).trim(), v.title, 'the menu shows the title as typed');
            await entry.click();

            const expected = `${path.parse(v.name).name}_${i}.htm`;
            const videoFrame = page.frames().find((f) => f.name() === 'video');
            assert.ok(videoFrame, 'the frameset has no video frame');
            await videoFrame.waitForURL((url) => decodeURIComponent(url.pathname) === `/${expected}`, { timeout: 10000 });
            const picture = videoFrame.locator('img').first();
            await picture.waitFor({ state: 'attached' });
            const shown = await picture.evaluate(async (img) => {
                if (!img.complete) await new Promise((resolve) => img.addEventListener('load', resolve, { once: true }));
                return { width: img.naturalWidth, src: img.currentSrc, alt: img.alt };
            });
            assert.equal(shown.width, 40 + 8 * i, `the picture ${shown.src} did not load`);
            assert.equal(decodeURIComponent(new URL(shown.src).pathname), `/${path.parse(v.name).name}_${i}.gif`);
            assert.equal(shown.alt, v.title, "the picture's text is the video's title, as typed");
            // Time for anything injected to run.
            await page.waitForTimeout(300);
            assert.deepEqual(ran, []);
        } finally {
            await page.close();
        }
    });
});
