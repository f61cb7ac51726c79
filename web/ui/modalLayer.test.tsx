import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, onTestFinished, vi } from 'vitest';
import { KeyboardSheet } from './KeyboardSheet.tsx';

function tab(shift = false): void {
  fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Tab', shiftKey: shift });
}

const focused = () => (document.activeElement as HTMLElement | null)?.textContent ?? document.activeElement?.tagName;

/** A page with a tab bar behind, and sheets over it. */
function Page({ sheets = 1 }: { sheets?: number }) {
  const [open, setOpen] = useState(0);
  return (
    <>
      <nav data-testid="behind">
        <a href="/connections">Connections</a>
        <button onClick={() => setOpen(sheets)}>Open</button>
      </nav>
      <KeyboardSheet visible={open >= 1} onRequestClose={() => setOpen(0)}>
        <button>First</button>
        <button onClick={() => setOpen(2)}>Second</button>
        <button onClick={() => setOpen(0)}>Close</button>
      </KeyboardSheet>
      <KeyboardSheet visible={open >= 2} onRequestClose={() => setOpen(1)}>
        <button onClick={() => setOpen(1)}>Back to the first sheet</button>
      </KeyboardSheet>
    </>
  );
}

describe('modal sheets', () => {
  it('keep Tab inside, make the page behind inert, and give the focus back on closing', () => {
    render(<Page />);
    const opener = screen.getByRole('button', { name: 'Open' });
    opener.focus();
    act(() => fireEvent.click(opener));
    const behind = screen.getByTestId('behind').closest('body > *');
    expect(behind?.hasAttribute('inert')).toBe(true);
    expect(focused()).toBe('First');

    const order: unknown[] = [];
    for (let i = 0; i < 4; i += 1) {
      tab();
      order.push(focused());
    }
    expect(order).toEqual(['Second', 'Close', 'First', 'Second']);
    tab(true);
    expect(focused()).toBe('First');
    tab(true);
    expect(focused()).toBe('Close');

    // Focus sent behind the sheet comes straight back into it.
    act(() => screen.getByText('Connections').focus());
    expect(focused()).toBe('First');

    act(() => fireEvent.click(screen.getByRole('button', { name: 'Close' })));
    expect(behind?.hasAttribute('inert')).toBe(false);
    expect(document.activeElement).toBe(opener);
  });

  it('stacks: only the topmost sheet is live, and the one below comes back when it closes', () => {
    render(<Page sheets={1} />);
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Open' })));
    const second = screen.getByRole('button', { name: 'Second' });
    act(() => second.focus());
    act(() => fireEvent.click(second));
    const firstSheet = screen.getByRole('button', { name: 'First' }).closest('body > *');
    expect(firstSheet?.hasAttribute('inert')).toBe(true);
    expect(focused()).toBe('Back to the first sheet');
    tab();
    expect(focused()).toBe('Back to the first sheet');

    act(() => fireEvent.click(screen.getByRole('button', { name: 'Back to the first sheet' })));
    expect(firstSheet?.hasAttribute('inert')).toBe(false);
    expect(screen.getByTestId('behind').closest('body > *')?.hasAttribute('inert')).toBe(true);
    expect(document.activeElement).toBe(second);
  });

  it('keeps a sheet on top above a sheet opened after it, which alone hears Escape once the one on top is gone', () => {
    function Calls() {
      const [ringing, setRinging] = useState(true);
      const [sheet, setSheet] = useState(false);
      return (
        <>
          <button onClick={() => setSheet(true)}>Open</button>
          <KeyboardSheet visible={ringing} onRequestClose={() => setRinging(false)} onTop label="Incoming call">
            <button onClick={() => setRinging(false)}>Decline</button>
          </KeyboardSheet>
          <KeyboardSheet visible={sheet} onRequestClose={() => setSheet(false)}>
            <button>End it</button>
          </KeyboardSheet>
        </>
      );
    }
    render(<Calls />);
    const decline = screen.getByRole('button', { name: 'Decline' });
    expect(document.activeElement).toBe(decline);
    // A sheet opened meanwhile (a script, a late answer) waits beneath the call, inert.
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Open' })));
    const endSheet = screen.getByRole('button', { name: 'End it' }).closest('body > *');
    expect(endSheet?.hasAttribute('inert')).toBe(true);
    expect(decline.closest('body > *')?.hasAttribute('inert')).toBe(false);
    expect(document.activeElement).toBe(decline);
    tab();
    expect(document.activeElement).toBe(decline);
    // Escape is the call's alone.
    act(() => fireEvent.keyUp(window, { key: 'Escape' }));
    expect(decline.closest('body > *')?.hasAttribute('inert')).toBe(true);
    expect(endSheet?.hasAttribute('inert')).toBe(false);
    expect(screen.getByRole('button', { name: 'End it' })).toBeTruthy();
    expect(focused()).toBe('End it');
  });

  // Sheets that close, or open, beneath the call while it rings: the focus still goes back
  // to where the member was before any of them, not to a button that has gone.
  it('gives the focus back past sheets that closed or opened beneath a sheet on top', () => {
    function Calls() {
      const [ringing, setRinging] = useState(false);
      const [sheet, setSheet] = useState(false);
      return (
        <>
          <button onClick={() => setSheet(true)}>Open</button>
          <button onClick={() => setRinging(true)}>Ring</button>
          <KeyboardSheet visible={ringing} onRequestClose={() => setRinging(false)} onTop label="Incoming call">
            <button onClick={() => setRinging(false)}>Decline</button>
            <button onClick={() => setSheet(!sheet)}>Toggle the sheet beneath</button>
          </KeyboardSheet>
          <KeyboardSheet visible={sheet} onRequestClose={() => setSheet(false)}>
            <button>End it</button>
            <button onClick={() => setRinging(true)}>Ring over it</button>
          </KeyboardSheet>
        </>
      );
    }
    // The sheets fade out on a timer before they go.
    vi.useFakeTimers();
    onTestFinished(() => void vi.useRealTimers());
    render(<Calls />);
    const opener = screen.getByRole('button', { name: 'Open' });
    act(() => opener.focus());
    act(() => fireEvent.click(opener));
    expect(focused()).toBe('End it');
    // The call rings over the sheet, and the sheet closes beneath it (its request answered).
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Ring over it' })));
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Toggle the sheet beneath' })));
    act(() => vi.advanceTimersByTime(500));
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Decline' })));
    expect(document.activeElement).toBe(opener);

    // A sheet that opened beneath the call gives the focus back where the call would have.
    const ringer = screen.getByRole('button', { name: 'Ring' });
    act(() => ringer.focus());
    act(() => fireEvent.click(ringer));
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Toggle the sheet beneath' })));
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Decline' })));
    act(() => vi.advanceTimersByTime(500));
    expect(focused()).toBe('End it');
    act(() => fireEvent.keyUp(window, { key: 'Escape' }));
    expect(document.activeElement).toBe(ringer);
  });

  // A ring, a verdict of the account's standing: such a sheet comes while the member is busy
  // elsewhere, and a key meant for that (Return in the chat box) must press none of its buttons.
  it('puts the focus of a sheet that opens by itself on the sheet, named by its title, and Tab then reaches its buttons', () => {
    let ring: (on: boolean) => void = () => undefined;
    function Chat() {
      const [ringing, setRinging] = useState(false);
      ring = setRinging;
      return (
        <>
          <input aria-label="Message" />
          <KeyboardSheet visible={ringing} onRequestClose={() => setRinging(false)} onTop unprompted labelledBy="ring-title">
            <span id="ring-title">Ann</span>
            <button onClick={() => setRinging(false)}>Decline</button>
            <button>Answer</button>
          </KeyboardSheet>
        </>
      );
    }
    render(<Chat />);
    const message = screen.getByRole('textbox', { name: 'Message' });
    act(() => message.focus());
    act(() => ring(true));
    const sheet = screen.getByRole('dialog', { name: 'Ann' });
    expect(document.activeElement).toBe(sheet);
    tab();
    expect(focused()).toBe('Decline');
    tab();
    expect(focused()).toBe('Answer');
    tab();
    expect(focused()).toBe('Decline');
    // Focus that a script sends back to the chat box returns to the sheet, not to a button.
    act(() => message.focus());
    expect(document.activeElement).toBe(sheet);
    tab(true);
    expect(focused()).toBe('Answer');
    act(() => fireEvent.keyUp(window, { key: 'Escape' }));
    expect(document.activeElement).toBe(message);
  });

  it('leaves nothing inert and no focus trap behind when a sheet unmounts while open', () => {
    const view = render(<Page />);
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Open' })));
    view.unmount();
    render(<button>Alone</button>);
    expect(document.querySelector('[inert]')).toBeNull();
    const alone = screen.getByRole('button', { name: 'Alone' });
    alone.focus();
    tab();
    expect(document.activeElement).toBe(alone);
  });
});
