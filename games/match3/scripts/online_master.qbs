# Match-3 duel online, the party creator: leaves its board alone while the friend swipes, so the
# friend wins; the friend's total shows on this device as it changes. Then it accepts the friend's
# replay and leaves during the new match.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click CreatePartyButton
expect-active GenerateCodePanel 15
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt
expect-active CountDownpanel 60
screenshot match3_online_lobby.png
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText "^Bartholomew Gemcutter XL$"
expect-text CountDownText ^GO!$ 8
expect-text Player_2_TimeText ^[1-9][0-9]*$ 30
screenshot match3_online_play.png
expect-active ResultsPanel 50
expect-active YoulosePanel
expect-text ResultsText "^Ann  [0-9]+\nBartholomew Gemcutter XL  [1-9][0-9]*$"
screenshot match3_online_master.png
expect-active ReplayRequestRecieved 30
screenshot match3_online_request.png
click AcceptButton
expect-hidden ResultsPanel 10
expect-text GameTimeText ^40$ 5
expect-hidden CountDownTimerObject 8
click MatchMenuButton
expect-active GameButtons 15
quit
