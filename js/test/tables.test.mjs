// The codec's own tables through the package: each case whole, a byte per
// push and in pushes of random sizes, on both modules, must give the
// table's output, which the native program gives too.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {codectables, feeds, flavours, hex, nobinary, oracle} from './helpers.mjs';

const tables = codectables();

test('the codec tables are found', () => {
    assert.ok(tables.length >= 6, 'tables in tests/*_test.cpp');
    for (const t of tables) assert.ok(t.cases.length > 0, t.name);
});

for (const table of tables) {
    test(table.name, async (t) => {
        for (const [name, api] of Object.entries(flavours)) {
            await t.test(name, () => {
                for (const [how, convert] of feeds(table.cases.length)) {
                    for (const c of table.cases) {
                        const got = convert(api, table.decode, c.input);
                        assert.equal(hex(got), hex(c.output), `${c.what}, ${how}`);
                    }
                }
            });
        }
        await t.test('the native program agrees', {skip: nobinary}, () => {
            for (const c of table.cases)
                assert.equal(hex(oracle(table.decode, c.input)), hex(c.output), c.what);
        });
    });
}
