-- mpv's own view of the frames it showed, printed ten times a second on standard
-- output for the tool benchmark's check of its frame counter: the estimated number of
-- the frame on screen, the frames the video output dropped and the frames the decoder
-- dropped. Frames shown over a span = rise of the frame number - rise of both drops.
local function report()
    local n = mp.get_property_number("estimated-frame-number")
    if n == nil then
        return
    end
    io.stdout:write(string.format("mpv-frames %d %d %d\n", n,
        mp.get_property_number("frame-drop-count", 0),
        mp.get_property_number("decoder-frame-drop-count", 0)))
    io.stdout:flush()
end

mp.add_periodic_timer(0.1, report)
