'use strict';
// Builds a small site in the frames layout with every shipped template design and
// visits it in headless Chromium as a person would: the frameset and its three frames,
// the menu, each player page, the way back to the title page.
//
//   node site.test.js --cli PATH/kestrune-cli --templates PATH/DravellinTemplates
//
// Missing Chromium or npm packages make the run fail, never skip: a machine that
// lacks them was set up wrongly.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const tools = require('./site-tools.js');

function option(name) {
    const i = process.argv.indexOf(name);
    if (i < 0 || i + 1 >= process.argv.length) throw new Error(`usage: node site.test.js --cli PATH --templates DIR`);
    return path.resolve(process.argv[i + 1]);
}

const cli = option('--cli');
const templatesDir = option('--templates');
const templates = tools.listTemplates(templatesDir);

const TITLE = 'Fête du port — the harbour festival of 2026';
const DESCRIPTION_LINES = ['Three days of music on the quay.', 'Filmed by the volunteers.', 'Pick a film on the menu.'];

// The sizes the player pages name for the three videos (1024 x 768 AVI, 720 x 480 Flash,
// 160 x 120 GIF): the picture's own size for the video and the GIF, which the page then
// shrinks to fit its frame; the Flash movie fitted into 600 or 800 pixels (720 x 480 on
// the 800 page is 399 high, not 400: the factor is kept in single precision and the
// height truncated).
const PLAYER_SIZES = {
    800: { avi: [1024, 768], swf: [600, 399], gif: [160, 120] },
    1024: { avi: [1024, 768], swf: [720, 480], gif: [160, 120] },
};
const GET_FLASH_PLAYER = 'https://get.adobe.com/flashplayer/';
const MARKERS = ['_INSERT_', '_BLOCK_BEGIN_', '_BLOCK_END_'];

// Fails when a placeholder or block marker is left in the page shown in FRAME.
async function assertNoMarkers(frame) {
    const html = await frame.content();
    for (const marker of MARKERS) assert.ok(!html.includes(marker), `${marker} left in ${frame.url()}`);
}

let work;
let media;
let browser;

before(async () => {
    assert.ok(fs.existsSync(cli), `${cli} is missing`);
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-browser-'));
    media = tools.makeMedia(path.join(work, 'media'));
    browser = await tools.launchBrowser({ width: 800, height: 600 });
});

after(async () => {
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('kestrune-cli lists at least four designs for each page width', () => {
    for (const width of [800, 1024]) {
        const result = tools.run(cli, ['templates', '--width', String(width), '--json', '--templates', templatesDir]);
        assert.equal(result.status, 0, result.stderr);
        const listed = JSON.parse(result.stdout).map((t) => t.name);
        const shipped = templates.filter((t) => t.width === width).map((t) => t.name);
        assert.ok(shipped.length >= 4, `only ${shipped.length} designs for ${width}`);
        assert.deepEqual([...listed].sort(), shipped);
    }
});

// Builds the site of T and returns its folder.
function buildSite(template, flashButton) {
    const project = path.join(work, `${template.name}-${flashButton ? 'flash' : 'plain'}.ksp`);
    const videos = [
        { ...media.avi, kind: 'avi', title: 'Opening parade', page: 'parade_0.htm', copy: 'parade_0.play.mp4' },
        { ...media.swf, kind: 'swf', title: 'Boats at dusk', page: 'boats_1.htm', copy: 'boats_1.swf' },
        { ...media.gif, kind: 'gif', title: 'Fireworks over the bay', page: 'fireworks_2.htm', copy: 'fireworks_2.gif' },
    ];
    tools.writeProject(project, {
        width: template.width,
        template: template.name,
        layout: 'frames',
        title: TITLE,
        description: DESCRIPTION_LINES.join('\r\n'),
        picture: media.picture.file,
        videos,
    });
    const site = path.join(work, path.basename(project, '.ksp'));
    const args = ['build', project, site, '--templates', templatesDir, '--quiet'];
    if (flashButton) args.push('--flash-button');
    const result = tools.run(cli, args, { env: { ...process.env, XDG_CACHE_HOME: path.join(work, 'cache') } });
    assert.equal(result.status, 0, `kestrune-cli build failed:\n${result.stdout}${result.stderr}`);
    return { site, videos };
}

// The frame of the page whose file name is NAME.
function frameShowing(page, name) {
    return page.frames().find((f) => f !== page.mainFrame() && path.basename(new URL(f.url()).pathname) === name);
}

async function waitForFrameFile(frame, name) {
    await frame.waitForURL((url) => path.basename(url.pathname) === name);
    await frame.waitForLoadState('load');
}

// Whether the page in FRAME fits without scroll bars.
function fits(frame) {
    return frame.evaluate(() => {
        const e = document.scrollingElement;
        return { scrollW: e.scrollWidth, scrollH: e.scrollHeight, w: e.clientWidth, h: e.clientHeight };
    });
}

// The player element of a page and its size on screen. An AVI plays its MP4 copy in a
// video element (picture above, download link below).
function player(frame, kind) {
    const selector = { avi: '.player video', swf: 'object[type="application/x-shockwave-flash"]', gif: 'img' }[kind];
    return frame.evaluate((sel) => {
        const el = document.querySelector(sel);
        if (!el) return null;
        const box = el.getBoundingClientRect();
        const source = el.querySelector('source');
        return {
            file: source ? source.getAttribute('src') : el.getAttribute('src') || el.getAttribute('data'),
            width: el.getAttribute('width') ?? String(parseInt(el.style.width, 10)),
            height: el.getAttribute('height') ?? String(parseInt(el.style.height, 10)),
            shownWidth: Math.round(box.width),
            shownHeight: Math.round(box.height),
            inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth + 0.5 && box.bottom <= innerHeight + 0.5,
            loadedWidth: el.naturalWidth,
        };
    }, selector);
}

for (const template of templates) {
    for (const flashButton of [true, false]) {
        test(`${template.name}, Get Flash Player ${flashButton ? 'on' : 'off'}`, async () => {
            const T = template.name;
            const { site, videos } = buildSite(template, flashButton);

            const page = await browser.context.newPage();
            await page.setViewportSize({ width: template.width, height: (template.width * 3) / 4 });
            const problems = [];
            page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
            page.on('pageerror', (e) => problems.push(`script error: ${e.message}`));
            try {
                await page.goto(`file://${path.join(site, 'index.htm')}`, { waitUntil: 'load' });

                // The frameset and its three frames.
                const top = frameShowing(page, `${T}_topframe.htm`);
                const side = frameShowing(page, `${T}_sideframe.htm`);
                const video = frameShowing(page, `${T}_videoframe.htm`);
                assert.ok(top && side && video, `frames loaded: ${page.frames().map((f) => f.url()).join(', ')}`);
                assert.equal(page.frames().length, 4);
                assert.ok((await top.locator('body').textContent()).includes(TITLE), 'the title frame shows the title');
                await page.waitForFunction((t) => document.title === t, TITLE); // the browser shows the site title
                const cut = await top.evaluate((t) => {
                    const holders = [...document.body.querySelectorAll('*')].filter((e) =>
                        e.textContent.includes(t) && ![...e.children].some((c) => c.textContent.includes(t)));
                    return holders.map((e) => e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight);
                }, TITLE);
                assert.deepEqual(cut, [false], 'the title frame shows the whole title');

                // The menu: Home, one button per video in list order, Get Flash Player when asked for.
                const links = await side.locator('a').evaluateAll((as) =>
                    as.map((a) => ({ text: a.textContent.trim(), href: a.getAttribute('href') })));
                const expected = [{ text: 'Home', href: `${T}_videoframe.htm` },
                    ...videos.map((v) => ({ text: v.title, href: v.page }))];
                if (flashButton) expected.push({ text: 'Get Flash Player', href: GET_FLASH_PLAYER });
                assert.deepEqual(links, expected);
                for (const frame of [page.mainFrame(), top, side, video]) await assertNoMarkers(frame);

                // The title page: title, the description's line breaks, the picture.
                const checkTitlePage = async () => {
                    assert.ok((await video.locator('body').textContent()).includes(TITLE), 'the title page shows the title');
                    const text = await video.locator('body').innerText();
                    assert.match(text, new RegExp(DESCRIPTION_LINES.join('\\s*\\n\\s*').replace(/\./g, '\\.')));
                    assert.ok((await video.content()).includes(DESCRIPTION_LINES.join('<br>')));
                    const picture = await video.locator('img').evaluateAll((imgs) =>
                        imgs.map((i) => ({ src: i.getAttribute('src'), width: i.naturalWidth, shown: i.offsetWidth })));
                    assert.deepEqual(picture.map((p) => [p.src, p.width]), [['harbour.png', media.picture.width]]);
                    assert.ok(picture[0].shown > 0, 'the picture is shown');
                };
                await checkTitlePage();

                // Each menu button shows its player page in the video frame, at the player's size.
                for (const [i, v] of videos.entries()) {
                    await side.locator('a').nth(i + 1).click();
                    await waitForFrameFile(video, v.page);
                    const [width, height] = PLAYER_SIZES[template.width][v.kind];
                    const shown = await player(video, v.kind);
                    assert.ok(shown, `${v.page} has no ${v.kind} player`);
                    assert.equal(shown.file, v.copy);
                    assert.deepEqual([shown.width, shown.height], [String(width), String(height)]);
                    if (v.kind !== 'swf') {
                        // Shrunk to the frame, never enlarged, its shape kept, all of it in view.
                        assert.ok(shown.shownWidth <= width && shown.shownHeight <= height, `${v.page} enlarged`);
                        assert.ok(Math.abs(shown.shownWidth / shown.shownHeight - width / height) < 0.02,
                            `${v.page} shown ${shown.shownWidth}x${shown.shownHeight}`);
                        assert.ok(shown.inside, `${v.page}: the player reaches out of its frame`);
                    }
                    await assertNoMarkers(video);
                    if (v.kind === 'gif') assert.equal(shown.loadedWidth, v.width, 'the GIF picture loads');
                    const room = await fits(video);
                    assert.ok(room.scrollW <= room.w && room.scrollH <= room.h,
                        `${v.page} needs scroll bars in the video frame: ${JSON.stringify(room)}`);
                }

                // Home brings the title page back.
                await side.locator('a').first().click();
                await waitForFrameFile(video, `${T}_videoframe.htm`);
                await checkTitlePage();

                assert.deepEqual(problems, []);
            } finally {
                await page.close();
            }
        });
    }
}
